/*
 * Derives playing time from the difference between a millisecond clock's reading and a stored
 * start reading, so nothing is accumulated from frame to frame. Pausing stores a second reading
 * that stands in for the clock, while resuming and seeking move the start and leave the clock
 * itself alone. Differences are taken unsigned, so a negative start reading still gives the right
 * result.
 */
#include "core/anim/TAnimationInstance.h"

#include "core/anim/TAnimation.h"
#include "core/base/TClock.h"

#include <algorithm>

namespace HV50
{

namespace
{

// Clock readings wrap: sums of them are taken modulo 2^32.
std::int32_t WrappingSum(std::int32_t time, std::uint32_t offset)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(time) + offset);
}

} // namespace

TAnimationInstance::TAnimationInstance(const std::shared_ptr<TAnimation>& animation,
                                       const std::shared_ptr<TClock>& clock)
    : m_animation(animation), m_clock(clock)
{
    if (m_clock == nullptr)
    {
        m_clock = TClock::Create();
        m_clock->Start();
    }
    m_startTime = ClockTime();
}

TAnimationInstance::~TAnimationInstance() = default;

std::int32_t TAnimationInstance::ClockTime() const
{
    return m_clock != nullptr ? m_clock->GetTime() : 0;
}

std::int32_t TAnimationInstance::Update()
{
    const std::int32_t now = ClockTime();
    // A start later than the clock would make the unsigned difference in GetElapsedTime enormous,
    // so the start is pulled back and playing begins again at 0.
    if (now < m_startTime)
        m_startTime = now;
    return now;
}

float TAnimationInstance::GetProgress() const
{
    const std::int32_t now = ClockTime();
    if (now < m_startTime || m_animation == nullptr)
        return 0.0f;
    const std::uint32_t played = static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(m_startTime);
    return std::max(0.0f, std::min(m_animation->GetDuration(), static_cast<float>(played) / 1000.0f));
}

void TAnimationInstance::SetAnimation(const std::shared_ptr<TAnimation>& animation)
{
    m_animation = animation;
}

void TAnimationInstance::SetClock(const std::shared_ptr<TClock>& clock)
{
    m_clock = clock;
}

void TAnimationInstance::SetPaused(bool pause)
{
    if (pause && !m_paused)
        m_pauseTime = ClockTime();
    else if (!pause && m_paused)
    {
        // The start moves on by the length of the pause. Started at 1000, paused at 3000 and
        // resumed at 8000, it becomes 6000, so the elapsed time is still 2 seconds.
        m_startTime = WrappingSum(m_startTime, ClockTime() - static_cast<std::uint32_t>(m_pauseTime));
        m_pauseTime = 0;
    }
    m_paused = pause;
}

float TAnimationInstance::GetElapsedTime() const
{
    const std::int32_t end = m_paused ? m_pauseTime : ClockTime();
    return static_cast<float>(static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(m_startTime)) /
           1000.0f;
}

void TAnimationInstance::SetTime(float seconds)
{
    const std::int32_t now = ClockTime();
    // Negative values, NaN included, count as 0.
    const float clamped = seconds > 0.0f ? std::min(seconds, 2.0e6f) : 0.0f;
    // At clock time 10000, seeking to 2.5 seconds puts the start at 7500. The cap of 2.0e6 seconds
    // keeps the product at 2.0e9 milliseconds, within the range of the cast.
    m_startTime = WrappingSum(now, 0u - static_cast<std::uint32_t>(clamped * 1000.0f));
    // While paused, elapsed time is measured up to the pause reading, so that has to move together
    // with the start.
    if (m_paused)
        m_pauseTime = now;
}

void TAnimationInstance::Stop()
{
    m_paused = false;
    m_pauseTime = 0;
    m_animation = nullptr;
}

} // namespace HV50
