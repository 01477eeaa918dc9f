#pragma once

#include "core/state/TPortalHostLink.h"

namespace HV50
{

// "--axtest": the game is its own portal host. Each group goes back to the game's window as a
// WM_USER message through the message queue; the portal handler ignores such event kinds, so
// the round trip exercises the host path without a real host.
class TLoopbackPortalLink : public TPortalHostLink
{
public:
    void Post(std::uint32_t wParam, std::uint32_t lParam) override;
};

} // namespace HV50
