/*
 * Keeps the due time of a repeating task. IsDue compares it with the clock, Fire moves it on and
 * calls Animate, and the other methods shift or clear it between firings.
 */
#include "core/ui/TAnimTask.h"

#include "core/base/TClock.h"

#include <utility>

namespace HV50
{

TAnimTask::TAnimTask(std::shared_ptr<TClock> clock) : m_clock(std::move(clock))
{
    m_nextDue = GetTime();
}

std::int32_t TAnimTask::GetTime() const
{
    return m_clock ? m_clock->GetTime() : TClock::Now();
}

bool TAnimTask::IsDue(int pass)
{
    if (pass == 1)
        return m_drawPass;
    return m_nextDue != Stopped && GetTime() - m_nextDue >= 0;
}

bool TAnimTask::Fire()
{
    const std::int32_t now = GetTime();
    if (now - m_nextDue > MaxLateness)
        m_nextDue = GetTime();
    bool goOn = false;
    do
    {
        // Set before Animate runs, so that a Stop made inside it is not overwritten. Catching up
        // with interval 10, due time 100 and now 125, Animate runs three times, with the due time
        // at 110, 120 and 130.
        m_nextDue = m_rebase ? now + m_interval : m_nextDue + m_interval;
        goOn = Animate();
    } while (goOn && m_catchUp && static_cast<std::uint32_t>(m_nextDue) < static_cast<std::uint32_t>(now));
    return goOn;
}

void TAnimTask::SetInterval(std::int32_t interval, int mode)
{
    m_interval = interval;
    m_rebase = false;
    m_catchUp = false;
    if (mode == 0)
        m_interval = 0;
    else if (mode == 1)
        m_rebase = true;
    else if (mode == 3)
        m_catchUp = true;
    // Adds the parameter, not m_interval, which mode 0 has just zeroed: the first delay still
    // counts.
    if (!m_rebase && m_nextDue != Stopped)
        m_nextDue += interval;
    else
        m_nextDue = GetTime() + interval;
}

void TAnimTask::SetClock(std::shared_ptr<TClock> clock)
{
    const std::int32_t lateness = GetLateness();
    m_clock = std::move(clock);
    if (lateness != Stopped)
        m_nextDue = GetTime() - lateness;
}

std::int32_t TAnimTask::GetLateness() const
{
    return m_nextDue == Stopped ? Stopped : GetTime() - m_nextDue;
}

void TAnimTask::Stop()
{
    m_nextDue = Stopped;
    m_drawPass = false;
}

} // namespace HV50
