/*
 * Derives a pausable time from a 32-bit millisecond source by arithmetic alone; nothing ticks in
 * between calls. The public operations sample the source first, then take the clock's mutex and
 * work on the stored readings through the two Locked helpers, which expect that mutex to be held.
 * The source is one atomic pointer for the process, so replacing it also affects clocks already
 * running.
 */
#include "core/base/TClock.h"

#include <atomic>
#include <chrono>

namespace HV50
{

namespace
{

std::int32_t MonotonicMilliseconds()
{
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(milliseconds));
}

std::atomic<TClock::TTimeSource> gTimeSource{&MonotonicMilliseconds};

// Clock arithmetic wraps like the 32-bit millisecond timers it runs on.
std::int32_t Add(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t Subtract(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

} // namespace

TClock::TTimeSource TClock::SetTimeSource(TTimeSource source)
{
    return gTimeSource.exchange(source != nullptr ? source : &MonotonicMilliseconds);
}

std::int32_t TClock::Now()
{
    return gTimeSource.load()();
}

std::shared_ptr<TClock> TClock::Create()
{
    return std::shared_ptr<TClock>(new TClock());
}

const void* TClock::ClassId()
{
    static const char marker = 0;
    return &marker;
}

std::int32_t TClock::TimeLocked(std::int32_t now) const
{
    if (m_paused)
        return m_frozenValue;
    // Set to 0 at reading 1000, paused at 1500 and restarted at 1800, the clock has 300 in
    // m_pausedTotal; at reading 2000 it gives 0 + 1000 - 300 = 700.
    return Subtract(Add(m_setValue, Subtract(now, m_base)), m_pausedTotal);
}

void TClock::SetTimeLocked(std::int32_t time, std::int32_t now)
{
    m_base = now;
    m_setValue = time;
    m_frozenValue = time;
    m_pausedTotal = 0;
}

void TClock::Start()
{
    const std::int32_t now = Now();
    std::lock_guard<std::mutex> state(m_state);
    if (!m_paused)
        return;
    // Cleared before TimeLocked runs below, which would otherwise return the frozen value and make
    // the paused span 0.
    m_paused = false;
    if (!m_started)
    {
        m_started = true;
        SetTimeLocked(0, now);
        return;
    }
    // Running on would have moved the clock on by the paused span; take that span back out.
    m_pausedTotal = Add(m_pausedTotal, Subtract(TimeLocked(now), m_frozenValue));
}

bool TClock::Pause()
{
    const std::int32_t now = Now();
    std::lock_guard<std::mutex> state(m_state);
    if (m_paused)
        return true;
    // Computed while m_paused is still false; afterwards TimeLocked would only return the old
    // frozen value.
    m_frozenValue = TimeLocked(now);
    m_paused = true;
    return false;
}

void TClock::Reset()
{
    const std::int32_t now = Now();
    std::lock_guard<std::mutex> state(m_state);
    SetTimeLocked(0, now);
    m_paused = true;
}

std::int32_t TClock::GetTime() const
{
    const std::int32_t now = Now();
    std::lock_guard<std::mutex> state(m_state);
    return TimeLocked(now);
}

void TClock::SetTime(std::int32_t time)
{
    const std::int32_t now = Now();
    std::lock_guard<std::mutex> state(m_state);
    SetTimeLocked(time, now);
}

} // namespace HV50
