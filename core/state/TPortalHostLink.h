#pragma once

#include <cstdint>

namespace HV50
{

// Where the portal handler's messages to its host window go: each 8-byte group of a message as
// the two 32-bit halves of one host message.
class TPortalHostLink
{
public:
    virtual ~TPortalHostLink() = default;
    virtual void Post(std::uint32_t wParam, std::uint32_t lParam) = 0;
};

} // namespace HV50
