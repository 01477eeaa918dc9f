#include "compat/FramePacer.h"

#include <algorithm>
#include <cmath>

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
// Displays up to this many times faster than they say are looked for: swaps that end on a
// shorter period than the interval's share return at once.
constexpr double kFastestDisplay = 4;
// How far, as a share of that period, swap ends may stray from its multiples and still be
// taken for the display's refreshes.
constexpr double kOnRefresh = 0.05;

template <std::size_t N>
double Median(std::array<double, N> values)
{
    std::nth_element(values.begin(), values.begin() + N / 2, values.end());
    return values[N / 2];
}

// How far the time lies from the nearest whole number of periods (at least one), as a share of the
// period.
double OffPeriod(double seconds, double period)
{
    const double periods = seconds / period;
    return std::abs(periods - std::max(1.0, std::round(periods)));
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
    m_displaySetsPace = false;
    m_refreshPeriod = 0.0;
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
    // The first frame after pacing starts only starts the count.
    m_pacedLastFrame = wasPacing && m_pacing;
    if (!m_pacing)
    {
        m_lastFrameEnd = swapEnd;
        return;
    }
    if (m_pacedLastFrame)
        Pace(swapEnd);
    m_lastFrameEnd = m_clock();
}

void FramePacer::Measure(double swapEnd)
{
    if (!m_haveLastFrame)
    {
        m_haveLastFrame = true; // the first frame's start is not known
        m_lastSwapEnd = swapEnd;
        return;
    }
    if (m_pacing && m_pacedLastFrame)
        CheckRefreshLock(swapEnd - m_lastSwapEnd);
    m_lastSwapEnd = swapEnd;
    m_swapSeconds[m_nextSample] = swapEnd - m_swapStart;
    m_swapBusy[m_nextSample] = BusySeconds() - m_swapBusyStart;
    m_frameSeconds[m_nextSample] = swapEnd - m_lastFrameEnd;
    m_nextSample = (m_nextSample + 1) % kMeasuredFrames;
    if (m_samples < kMeasuredFrames && ++m_samples < kMeasuredFrames)
        return;
    const double frame = Median(m_frameSeconds);
    const double swap = Median(m_swapSeconds);
    const bool swapWaits = swap >= kWaitingSwap * frame && Median(m_swapBusy) < kWorkingSwap * swap;
    const bool pacing = frame < kEarlyFrame * m_interval && !swapWaits && !m_displaySetsPace;
    if (pacing && !m_pacing)
        StartPacing(frame);
    m_pacing = pacing;
}

// Swaps that ended on a steady period a display could have (they may have waited for its
// refreshes, idle or spinning) are checked while paced: see CheckRefreshLock.
void FramePacer::StartPacing(double frame)
{
    m_haveLastDue = false;
    m_lockChecks = 0;
    bool steady = frame >= m_interval / kFastestDisplay;
    for (const double seconds : m_frameSeconds)
        steady = steady && OffPeriod(seconds, frame) <= kOnRefresh;
    m_refreshPeriod = steady ? frame : 0.0;
}

// The pacer's sleep moves the next swap's start: a swap that waits for the display still ends on
// one of its refreshes, a whole number of periods after the last one, while one that does its work
// and returns ends where the sleep put it. Swaps still on the period are the display's: pacing
// stops until the display or its rate changes.
void FramePacer::CheckRefreshLock(double sinceLastSwap)
{
    if (m_refreshPeriod <= 0.0)
        return;
    m_lockOffsets[m_lockChecks] = OffPeriod(sinceLastSwap, m_refreshPeriod);
    if (++m_lockChecks < kMeasuredFrames)
        return;
    m_displaySetsPace = Median(m_lockOffsets) <= kOnRefresh;
    m_refreshPeriod = 0.0;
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
