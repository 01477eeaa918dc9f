#pragma once

#include <cstdint>

namespace HV50
{

// The total time a portal host kept the game paused, in milliseconds; the platform timer leaves
// it out. No portal handler exists yet, so nothing has been paused.
std::uint32_t GetPortalPausedTime();

} // namespace HV50
