/*
 * Keeps a count under a mutex and pairs it with a condition variable, waking one waiter for each
 * release it accepts.
 */
#include "core/base/TKvSemaphore.h"

#include "core/base/Log.h"

namespace HV50
{

void TKvSemaphore::Release()
{
    {
        std::lock_guard<std::mutex> state(m_state);
        if (m_count < MaxCount)
        {
            ++m_count;
            m_released.notify_one();
            return;
        }
    }
    Log("TKvSemaphore::Release: the count is at its maximum");
}

void TKvSemaphore::Acquire()
{
    std::unique_lock<std::mutex> state(m_state);
    // The count is tested again after each wake-up, so a thread that finds it already taken goes
    // back to waiting.
    m_released.wait(state, [this] { return m_count > 0; });
    --m_count;
}

} // namespace HV50
