#pragma once

#include <array>
#include <functional>

namespace HV50
{

// One frame per refresh where the swap is asked to wait for the display but does not (software
// rasterisers, Xvfb, some compositors): after each swap it sleeps out what is left of the refresh
// interval, counted from when the previous frame was due, so that overshooting sleeps do not
// lower the rate. A frame that took longer than the interval waits for nothing, and the next
// interval starts from it.
//
// Whether the swap waits is measured, not assumed, over the last few frames, every frame: the
// first frames after pacing is asked for, and after the display, its mode or its rate changes, are
// only watched; from then on the pacer follows what the swaps do, so that slow frames at the start
// (loading) or under load do not decide for good. Swaps that return well inside the interval (and
// take a small part of their frame, or keep the process busy while they do: a software rasteriser
// finishing the frame) are paced; a swap that waits for the display idle is left alone. A frame is
// measured without the pacer's own sleep, as it would be unpaced.
//
// A swap that waits for a display faster than it says, spinning or not, ends on a period shorter
// than the interval, as a software rasteriser's swap may. The two are told apart by a look: for a
// few frames the pacer starts the frames half a period off that period's beat. A swap that waits
// for the display still ends on the beat, one that works ends where its start put it. Swaps that
// mostly keep the beat are the display's, and left alone; the others are paced. A look is taken
// whenever pacing starts on frames as long as a display's, again from time to time (soon when load
// kept it from a verdict), when frames left alone leave the display's period, and when frames left
// alone keep ending early for long, so that no late frame decides for good.
class FramePacer
{
public:
    using Clock = std::function<double()>;          // seconds
    using Sleeper = std::function<void(double)>;    // seconds

    static constexpr double kDefaultRefreshRate = 60; // when the display does not say
    // Frames watched before deciding, and the frames each decision looks at: the last ones, their
    // swap durations and frame times taken at their median. A look judges as many frames.
    static constexpr int kMeasuredFrames = 6;
    // How long a look's verdict stands before the swaps are looked at again.
    static constexpr double kLookAgainSeconds = 10;
    // How soon a look that ended without a verdict is taken again.
    static constexpr double kLookRetrySeconds = 1;
    // How long frames left alone may end early before a look is taken.
    static constexpr double kEarlyFramesLookSeconds = 2;

    // busyClock: the CPU seconds the process has used, to tell a swap that works from one that
    // waits; without it every long swap counts as waiting.
    FramePacer(Clock clock, Sleeper sleeper, Clock busyClock = {});

    // Off: swaps are not paced (no vsync asked for, or nothing shows the frames). On: the swaps
    // are measured first.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    // Whether the swaps were measured to return early, so that frames wait out the interval.
    bool IsPacing() const { return m_pacing; }
    // The display's rate in hertz, as exact as the display says; 0 or less when it is not known.
    // Another rate than before measures the swaps again.
    void SetRefreshRate(double hertz);
    double GetInterval() const { return m_interval; }
    // The window's display or its mode changed: measure the swaps again.
    void Remeasure();

    // Called once a frame, right before and right after the swap.
    void BeforeSwap();
    void AfterSwap();

private:
    void Measure(double swapEnd);
    void StartPacing(double frame);
    void StartLook();
    void WatchLook(double sinceLastSwap, double swapEnd);
    void WatchEarlyFrames(bool earlyAndLeftAlone, double frame, double swapEnd);
    void RestartWindow();
    void Pace(double swapEnd);

    double BusySeconds() const { return m_busyClock ? m_busyClock() : 0.0; }

    Clock m_clock;
    Sleeper m_sleeper;
    Clock m_busyClock;
    bool m_enabled = false;
    double m_interval = 1.0 / kDefaultRefreshRate;

    double m_swapStart = 0.0;
    double m_swapBusyStart = 0.0;
    bool m_haveLastFrame = false;
    double m_lastFrameEnd = 0.0; // after the swap and the pacer's sleep
    double m_lastSwapEnd = 0.0;
    // The last frames' samples, oldest overwritten first.
    std::array<double, kMeasuredFrames> m_swapSeconds{};  // from before to after the swap
    std::array<double, kMeasuredFrames> m_swapBusy{};     // the process's CPU seconds in it
    std::array<double, kMeasuredFrames> m_frameSeconds{}; // from the previous frame's end to the swap's
    int m_samples = 0; // up to kMeasuredFrames
    int m_nextSample = 0;

    bool m_pacing = false;
    bool m_pacedLastFrame = false; // the last frame waited out the interval (or was due to)
    bool m_haveLastDue = false;
    double m_lastFrameDue = 0.0;
    bool m_startedOnDue = false; // the frame now swapping started when it was due

    // The period a display faster than it says would have: the unpaced frames' median when pacing
    // started; 0 when it is too short for a display, and not looked for.
    double m_period = 0.0;
    bool m_looking = false;
    double m_lookSpacing = 0.0; // paced frames' spacing while looking: half a period off its beat
    std::array<double, kMeasuredFrames> m_lookOffsets{}; // of the looked-at swaps from the beat
    int m_lookSamples = 0;
    int m_lookFrames = 0;
    double m_nextLook = 0.0; // when the swaps are looked at again
    bool m_displaySetsPace = false;
    bool m_swapsMissTheBeat = false; // the last look saw them miss it: they are paced, waiting or not
    double m_earlySince = -1.0;      // since when frames left alone end early; negative: they do not
};

} // namespace HV50
