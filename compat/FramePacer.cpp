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
// Displays up to four times faster than they say are looked for: swaps that end on a shorter period
// than this share of the interval (a little less than a quarter, for a median that came out
// short) return at once.
constexpr double kShortestPeriod = 0.2;
// How far, as a share of the period, a swap's end may stray from the beat and still keep it: half
// way to the half period by which a look moves the ends of swaps that do not wait.
constexpr double kOnBeat = 0.25;
// The frames a look lasts at most.
constexpr int kLookFrameLimit = 4 * FramePacer::kMeasuredFrames;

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
    RestartWindow();
    m_pacing = false;
    m_haveLastDue = false;
    m_startedOnDue = false;
    m_period = 0.0;
    m_looking = false;
    m_displaySetsPace = false;
    m_swapsMissTheBeat = false;
    m_earlySince = -1.0;
}

void FramePacer::RestartWindow()
{
    m_samples = 0;
    m_nextSample = 0;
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
    m_startedOnDue = false;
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
    const double sinceLastSwap = swapEnd - m_lastSwapEnd;
    m_lastSwapEnd = swapEnd;
    m_swapSeconds[m_nextSample] = swapEnd - m_swapStart;
    m_swapBusy[m_nextSample] = BusySeconds() - m_swapBusyStart;
    m_frameSeconds[m_nextSample] = swapEnd - m_lastFrameEnd;
    m_nextSample = (m_nextSample + 1) % kMeasuredFrames;
    m_samples = std::min(m_samples + 1, kMeasuredFrames);
    if (m_looking)
        WatchLook(sinceLastSwap, swapEnd);
    // A look decides for its own frames: paced off the beat, they are not the frames to come.
    if (m_samples < kMeasuredFrames || m_looking)
        return;

    const double frame = Median(m_frameSeconds);
    const double swap = Median(m_swapSeconds);
    const bool swapWaits = swap >= kWaitingSwap * frame && Median(m_swapBusy) < kWorkingSwap * swap;
    // Frames left alone that leave the display's period: the swap's timing changed.
    if (m_displaySetsPace && OffPeriod(frame, m_period) > kOnBeat)
        m_displaySetsPace = false;
    const bool early = frame < kEarlyFrame * m_interval;
    const bool pacing = early && (!swapWaits || m_swapsMissTheBeat) && !m_displaySetsPace;
    if (pacing && !m_pacing)
        StartPacing(frame);
    m_pacing = pacing;
    if (!m_looking && m_period > 0.0 && (m_pacing || m_displaySetsPace) && swapEnd >= m_nextLook)
        StartLook();
    else if (!m_looking)
        WatchEarlyFrames(early && !m_pacing && !m_displaySetsPace, frame, swapEnd);
}

// Frames left alone that keep ending early, their swap seeming to wait, may be waiting for
// something else than the display (a busy display server): once they have for long, a look tells.
void FramePacer::WatchEarlyFrames(bool earlyAndLeftAlone, double frame, double swapEnd)
{
    if (!earlyAndLeftAlone || frame < kShortestPeriod * m_interval)
    {
        m_earlySince = -1.0;
        return;
    }
    if (m_earlySince < 0.0)
        m_earlySince = swapEnd;
    if (swapEnd - m_earlySince < kEarlyFramesLookSeconds)
        return;
    m_earlySince = -1.0;
    m_period = frame;
    StartLook();
}

// Frames that may be a faster display's refreshes, their median a period it could have, are
// looked at first.
void FramePacer::StartPacing(double frame)
{
    m_haveLastDue = false;
    m_period = frame >= kShortestPeriod * m_interval ? frame : 0.0;
    if (m_period > 0.0)
        StartLook();
}

// Paces the next frames at a spacing that lies half a period off the period's beat, near the
// interval: the ends of swaps that do their work and return fall half a period off the beat,
// while a swap that waits for the display's refresh still ends on it.
void FramePacer::StartLook()
{
    if (!m_pacing)
    {
        m_pacing = true;
        m_haveLastDue = false;
    }
    m_displaySetsPace = false;
    m_looking = true;
    m_lookSamples = 0;
    m_lookFrames = 0;
    m_lookSpacing = (std::floor(m_interval / m_period) + 0.5) * m_period;
}

// Swaps that mostly kept the beat wait for the display: pacing stops until their timing changes
// or the next look. Swaps that missed it do not, however long they take: they are paced until the
// next look. Only frames that started when due are judged; a look whose frames keep starting late
// (a burst of load) ends without a verdict, paces meanwhile, and is taken again soon.
void FramePacer::WatchLook(double sinceLastSwap, double swapEnd)
{
    if (m_startedOnDue)
        m_lookOffsets[m_lookSamples++] = OffPeriod(sinceLastSwap, m_period);
    const bool judged = m_lookSamples == kMeasuredFrames;
    if (!judged && ++m_lookFrames < kLookFrameLimit)
        return;
    m_looking = false;
    m_nextLook = swapEnd + (judged ? kLookAgainSeconds : kLookRetrySeconds);
    m_displaySetsPace = judged && Median(m_lookOffsets) <= kOnBeat;
    m_swapsMissTheBeat = judged && !m_displaySetsPace;
    m_pacing = !m_displaySetsPace;
    RestartWindow();
}

// Sleeps out what is left of the interval (or of the look's spacing), counted from when the
// previous frame was due.
void FramePacer::Pace(double swapEnd)
{
    const double spacing = m_looking ? m_lookSpacing : m_interval;
    if (m_haveLastDue)
    {
        const double due = m_lastFrameDue + spacing;
        if (swapEnd < due)
        {
            m_sleeper(due - swapEnd);
            m_lastFrameDue = due;
            m_startedOnDue = true;
            return;
        }
    }
    m_haveLastDue = true;
    m_lastFrameDue = swapEnd;
}

} // namespace HV50
