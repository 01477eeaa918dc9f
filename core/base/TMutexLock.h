#pragma once

#include "core/base/TMutex.h"

#include <cstdint>

namespace HV50
{

// Holds a TMutex for a scope. By default it waits without limit: code guarded by a scoped lock
// must not run unguarded after a time-out. A caller that passes a time-out checks IsHeld.
class TMutexLock
{
public:
    explicit TMutexLock(TMutex& mutex, std::uint32_t milliseconds = TMutex::WaitForever);
    ~TMutexLock();

    TMutexLock(const TMutexLock&) = delete;
    TMutexLock& operator=(const TMutexLock&) = delete;

    bool IsHeld() const { return m_held; }

    // Releases early; does nothing when the lock is no longer held.
    void Unlock();

private:
    TMutex* m_mutex;
    bool m_held;
};

} // namespace HV50
