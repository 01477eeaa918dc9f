#include "compat/FramePacer.h"

#include <algorithm>

namespace HV50
{

namespace
{
// Frames this much shorter than the interval did not wait for the display...
constexpr double kEarlyFrame = 0.9;
// ...unless the swap took this much of them: then the display refreshes faster than it says...
constexpr double kWaitingSwap = 0.5;
// ...or the process worked less than this share of the swap: a swap that works is not waiting.
constexpr double kWorkingSwap = 0.5;

template <std::size_t N>
double Median(std::array<double, N> values)
{
    std::nth_element(values.begin(), values.begin() + N / 2, values.end());
    return values[N / 2];
}
} // namespace

FramePacer::FramePacer(Clock clock, Sleeper sleeper, Clock busyClock)
    : m_clock(std::move(clock))
    , m_sleeper(std::move(sleeper))
    , m_busyClock(std::move(busyClock))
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
    m_haveLastFrame = false;
    m_samples = 0;
    m_nextSample = 0;
    m_pacing = false;
    m_haveLastDue = false;
}

void FramePacer::BeforeSwap()
{
    if (!m_enabled)
        return;
    m_swapStart = m_clock();
    m_swapBusyStart = BusySeconds();
}

void FramePacer::AfterSwap()
{
    if (!m_enabled)
        return;
    const double swapEnd = m_clock();
    const bool wasPacing = m_pacing;
    Measure(swapEnd);
    if (!m_pacing)
    {
        m_lastFrameEnd = swapEnd;
        return;
    }
    // The first frame after pacing starts only starts the count.
    if (wasPacing)
        Pace(swapEnd);
    m_lastFrameEnd = m_clock();
}

void FramePacer::Measure(double swapEnd)
{
    if (!m_haveLastFrame)
    {
        m_haveLastFrame = true; // the first frame's start is not known
        return;
    }
    m_swapSeconds[m_nextSample] = swapEnd - m_swapStart;
    m_swapBusy[m_nextSample] = BusySeconds() - m_swapBusyStart;
    m_frameSeconds[m_nextSample] = swapEnd - m_lastFrameEnd;
    m_nextSample = (m_nextSample + 1) % kMeasuredFrames;
    if (m_samples < kMeasuredFrames && ++m_samples < kMeasuredFrames)
        return;
    const double frame = Median(m_frameSeconds);
    const double swap = Median(m_swapSeconds);
    const bool swapWaits = swap >= kWaitingSwap * frame && Median(m_swapBusy) < kWorkingSwap * swap;
    const bool pacing = frame < kEarlyFrame * m_interval && !swapWaits;
    if (pacing && !m_pacing)
        m_haveLastDue = false;
    m_pacing = pacing;
}

// Sleeps out what is left of the interval, counted from when the previous frame was due.
void FramePacer::Pace(double swapEnd)
{
    if (m_haveLastDue)
    {
        const double due = m_lastFrameDue + m_interval;
        if (swapEnd < due)
        {
            m_sleeper(due - swapEnd);
            m_lastFrameDue = due;
            return;
        }
    }
    m_haveLastDue = true;
    m_lastFrameDue = swapEnd;
}

} // namespace HV50
