#pragma once

#include <cstdint>

namespace HV50
{

// The framework platform's time in milliseconds; 0 without a platform.
std::uint32_t PlatformNow();

} // namespace HV50
