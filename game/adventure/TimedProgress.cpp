#include "game/adventure/TimedProgress.h"

#include "game/adventure/PlatformTime.h"

#include <algorithm>

namespace HV50
{

float TimedProgress(std::uint32_t t, const TProgressTimer& timer)
{
    if (timer.duration == 0)
    {
        return 1.0f;
    }
    const std::uint32_t at = t > 0 ? t : PlatformNow();
    // Signed, so that a time before the start reads as before it across the 32-bit wrap too.
    const auto elapsed = static_cast<std::int32_t>(at - timer.start);
    const float progress = static_cast<float>(elapsed) / static_cast<float>(timer.duration);
    return std::clamp(progress, 0.0f, 1.0f);
}

} // namespace HV50
