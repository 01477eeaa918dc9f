/*
 * Answers the game-state store's requests for time, cursor, mouse capture and portal link on
 * behalf of the platform. The platform object is looked up afresh on each call, so this host may
 * be made before it and outlive it. Requests that need the window also test the platform data, and
 * without it they do nothing, return false or use the system counter.
 */
#include "platform/TPlatformGameStateHost.h"

#include "core/state/TDroppingPortalLink.h"
#include "core/state/TGameState.h"
#include "platform/TLoopbackPortalLink.h"
#include "platform/TPlatform.h"
#include "platform/TPlatformData.h"
#include "platform/TPlatformTimer.h"

namespace HV50
{

TPlatformGameStateHost::TPlatformGameStateHost(bool loopbackPortal)
{
    if (loopbackPortal)
        m_link = std::make_unique<TLoopbackPortalLink>();
    else
        m_link = std::make_unique<TDroppingPortalLink>();
}

TPlatformGameStateHost::~TPlatformGameStateHost()
{
    // Another host may have been set since; testing for this one first leaves that registration in
    // place.
    if (TGameState::GetHost() == this)
        TGameState::SetHost(nullptr);
}

bool TPlatformGameStateHost::IsPlatformReady()
{
    // True once the object exists, even if its platform data is still null, which is why the
    // methods below test both.
    return TPlatform::GetInstance() != nullptr;
}

std::uint32_t TPlatformGameStateHost::GetTimer()
{
    const TPlatform* platform = TPlatform::GetInstance();
    return platform && platform->GetPlatformData() ? platform->GetTimer()
                                                   : TPlatformTimer::SystemMilliseconds();
}

std::uint32_t TPlatformGameStateHost::GetTickCount()
{
    // The raw count: unlike TPlatformTimer::GetTime, it has no start value or paused time taken
    // out.
    return TPlatformTimer::SystemMilliseconds();
}

void TPlatformGameStateHost::ShowHostArrow()
{
    // The host's own pointer shows over the window while the game's cursor is hidden.
    if (TPlatform* platform = TPlatform::GetInstance(); platform && platform->GetPlatformData())
        platform->ShowCursor(false);
}

void TPlatformGameStateHost::RestoreGameCursor()
{
    if (TPlatform* platform = TPlatform::GetInstance(); platform && platform->GetPlatformData())
        platform->ShowCursor(true);
}

void TPlatformGameStateHost::ReleaseMouseCapture()
{
    if (TPlatform* platform = TPlatform::GetInstance(); platform && platform->GetPlatformData())
        platform->GetPlatformData()->ReleaseCapture();
}

bool TPlatformGameStateHost::HasHostSwitch()
{
    const TPlatform* platform = TPlatform::GetInstance();
    return platform && platform->GetPlatformData() && platform->GetPlatformData()->HasHostSwitch();
}

} // namespace HV50
