/*
 * Builds a recursive lock with time-out from an owner number and a level count, both changed under
 * a std::mutex that is held only during each call. The owner means something only while the count
 * is above 0, since Unlock leaves the old number in place.
 */
#include "core/base/TMutex.h"

#include "core/base/Log.h"
#include "core/base/TThreadNumber.h"

#include <chrono>

namespace HV50
{

bool TMutex::Lock(std::uint32_t milliseconds)
{
    const std::int32_t self = GetCurrentThreadNumber();
    std::unique_lock<std::mutex> state(m_state);
    // The second test lets the holder through without waiting, which makes the lock recursive.
    const auto available = [&] { return m_count.load() == 0 || m_owner.load() == self; };
    if (milliseconds == WaitForever)
        m_freed.wait(state, available);
    else if (!m_freed.wait_for(state, std::chrono::milliseconds(milliseconds), available))
        return false;

    m_owner.store(self);
    m_count.fetch_add(1);
    return true;
}

void TMutex::Unlock()
{
    std::unique_lock<std::mutex> state(m_state);
    if (m_count.load() == 0 || m_owner.load() != GetCurrentThreadNumber())
    {
        state.unlock();
        Log("TMutex::Unlock: the calling thread does not hold the lock");
        return;
    }
    // Only giving up the last level frees the lock. The state mutex is dropped before notifying so
    // that the woken thread need not wait for it.
    if (m_count.fetch_sub(1) == 1)
    {
        state.unlock();
        m_freed.notify_one();
    }
}

bool TMutex::IsHeldByCurrentThread() const
{
    std::lock_guard<std::mutex> state(m_state);
    return m_count.load() > 0 && m_owner.load() == GetCurrentThreadNumber();
}

} // namespace HV50
