/*
 * Hands control back and forth between the scenario's thread and the game's thread. The game parks
 * in AtBoundary until it is given an action, a number of frames or the scenario's end, while Do
 * and Advance wait until it is parked and then for the result. One mutex guards all the shared
 * state, and every change a waiter looks for is followed by a notify_all.
 */
#include "tests/game/e2e/Lockstep.h"

namespace HV50
{

void Lockstep::AtBoundary()
{
    // Advance(3) lets the boundaries that count down to 2 and 1 go by and parks at 0, three frames
    // on.
    std::unique_lock lock(m_mutex);
    // Frames the scenario let pass go by without stopping.
    if (m_advance > 0 && --m_advance > 0)
        return;
    if (m_scenarioEnded)
        return;
    m_parked = true;
    ++m_parkedAt;
    m_changed.notify_all();
    for (;;)
    {
        m_changed.wait(lock, [this] { return m_pending || m_advance > 0 || m_scenarioEnded; });
        if (!m_pending)
            break;
        // Moved out and cleared first, so it runs once, and run with the mutex free.
        const std::function<void()> action = std::move(m_pending);
        m_pending = nullptr;
        lock.unlock();
        action();
        lock.lock();
        ++m_actionsDone;
        m_changed.notify_all();
    }
    m_parked = false;
}

void Lockstep::GameEnded()
{
    std::lock_guard lock(m_mutex);
    m_gameEnded = true;
    m_changed.notify_all();
}

bool Lockstep::WaitForBoundary(std::unique_lock<std::mutex>& lock, unsigned long after)
{
    m_changed.wait(lock, [&] { return m_gameEnded || (m_parked && m_parkedAt > after); });
    return !m_gameEnded;
}

bool Lockstep::Do(const std::function<void()>& action)
{
    std::unique_lock lock(m_mutex);
    if (!WaitForBoundary(lock, 0))
        return false;
    const unsigned long target = m_actionsDone + 1;
    m_pending = action;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_gameEnded || m_actionsDone >= target; });
    return m_actionsDone >= target;
}

bool Lockstep::Advance(int frames)
{
    if (frames <= 0)
        return true;
    std::unique_lock lock(m_mutex);
    if (!WaitForBoundary(lock, 0))
        return false;
    // m_parked may still be true for the old boundary, so only a higher count proves the game has
    // moved on.
    const unsigned long current = m_parkedAt;
    m_advance = frames;
    m_changed.notify_all();
    return WaitForBoundary(lock, current);
}

void Lockstep::ScenarioEnded()
{
    std::lock_guard lock(m_mutex);
    m_scenarioEnded = true;
    m_changed.notify_all();
}

} // namespace HV50
