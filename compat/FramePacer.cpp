#include "compat/FramePacer.h"

#include <algorithm>

namespace HV50
{

namespace
{
// Frames this much shorter than the interval did not wait for the display...
constexpr double kEarlyFrame = 0.9;
// ...unless the swap took this much of them: then the display refreshes faster than it says.
constexpr double kWaitingSwap = 0.5;

double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}
} // namespace

FramePacer::FramePacer(Clock clock, Sleeper sleeper)
    : m_clock(std::move(clock))
    , m_sleeper(std::move(sleeper))
{
}

void FramePacer::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    Remeasure();
}

void FramePacer::SetRefreshRate(double hertz)
{
    const double interval = 1.0 / (hertz > 0 ? hertz : kDefaultRefreshRate);
    if (interval == m_interval)
        return;
    m_interval = interval;
    Remeasure();
}

void FramePacer::Remeasure()
{
    m_measuring = m_enabled;
    m_haveLastSwap = false;
    m_swapSeconds.clear();
    m_frameSeconds.clear();
    m_pacing = false;
    m_haveLastFrame = false;
}

void FramePacer::BeforeSwap()
{
    if (m_measuring)
        m_swapStart = m_clock();
}

void FramePacer::AfterSwap()
{
    if (m_measuring)
    {
        Measure(m_clock());
        return;
    }
    if (!m_pacing)
        return;
    const double now = m_clock();
    if (m_haveLastFrame)
    {
        const double due = m_lastFrameDue + m_interval;
        if (now < due)
        {
            m_sleeper(due - now);
            m_lastFrameDue = due;
            return;
        }
    }
    m_haveLastFrame = true;
    m_lastFrameDue = now;
}

void FramePacer::Measure(double now)
{
    m_swapSeconds.push_back(now - m_swapStart);
    if (m_haveLastSwap)
        m_frameSeconds.push_back(now - m_lastSwapEnd);
    m_haveLastSwap = true;
    m_lastSwapEnd = now;
    if (static_cast<int>(m_frameSeconds.size()) < kMeasuredFrames)
        return;
    const double frame = Median(m_frameSeconds);
    m_pacing = frame < kEarlyFrame * m_interval && Median(m_swapSeconds) < kWaitingSwap * frame;
    m_measuring = false;
}

} // namespace HV50
