/*
 * Reads the clock of the framework's platform, with a fallback for when none exists.
 */
#include "game/adventure/PlatformTime.h"

#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIPlatform.h"

namespace HV50
{

std::uint32_t PlatformNow()
{
    qlIPlatform* platform = GetPlatform();
    return platform ? platform->GetTime() : 0;
}

} // namespace HV50
