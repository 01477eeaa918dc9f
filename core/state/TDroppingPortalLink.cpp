/*
 * Discards messages meant for a portal host; a flag keeps repeats out of the log.
 */
#include "core/state/TDroppingPortalLink.h"

#include "core/base/Log.h"

namespace HV50
{

void TDroppingPortalLink::Post(std::uint32_t /*wParam*/, std::uint32_t /*lParam*/)
{
    if (m_logged)
        return;
    m_logged = true;
    Log("Portal: no host window on this system; messages to the host are dropped");
}

} // namespace HV50
