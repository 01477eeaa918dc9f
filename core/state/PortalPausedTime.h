#pragma once

#include <cstdint>

namespace HV50
{

// The total time a portal host kept the game paused, in milliseconds (0 without an MSN or Zylom
// portal); the platform timer leaves it out.
std::uint32_t GetPortalPausedTime();

} // namespace HV50
