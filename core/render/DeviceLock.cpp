/*
 * Finds the published renderer state or the loader afresh on every call, so callers need no
 * special case while either is absent.
 */
#include "core/render/DeviceLock.h"

#include "core/assets/TLoader.h"
#include "core/base/TMutex.h"
#include "core/render/TRendererState.h"

namespace HV50
{

TMutex* GetDeviceLock()
{
    TRendererState* state = TRendererState::GetPublished();
    return state != nullptr ? &state->deviceLock : nullptr;
}

// The lock is looked up once and kept, so the destructor unlocks the mutex taken here even if
// another state is published meanwhile.
TDeviceLockScope::TDeviceLockScope() : m_lock(GetDeviceLock())
{
    if (m_lock != nullptr)
        m_lock->Lock();
}

TDeviceLockScope::~TDeviceLockScope()
{
    if (m_lock != nullptr)
        m_lock->Unlock();
}

bool IsCancelledLoaderThread()
{
    const TLoader* loader = TLoader::GetInstance();
    return loader != nullptr && loader->IsCancelledLoaderThread();
}

} // namespace HV50
