#pragma once

namespace HV50
{

class TMutex;

// The renderer's device lock (TRendererState::deviceLock), or null while no renderer exists.
TMutex* GetDeviceLock();

// Holds the device lock for a scope when a renderer exists.
class TDeviceLockScope
{
public:
    TDeviceLockScope();
    ~TDeviceLockScope();
    TDeviceLockScope(const TDeviceLockScope&) = delete;
    TDeviceLockScope& operator=(const TDeviceLockScope&) = delete;

private:
    TMutex* m_lock;
};

// True on the loader thread while the loader's current load is cancelled: device work is
// skipped then, so that nothing touches a device being rebuilt.
bool IsCancelledLoaderThread();

} // namespace HV50
