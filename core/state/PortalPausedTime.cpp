/*
 * Reports a paused time of zero, keeping no portal state.
 */
#include "core/state/PortalPausedTime.h"

namespace HV50
{

std::uint32_t GetPortalPausedTime()
{
    return 0;
}

} // namespace HV50
