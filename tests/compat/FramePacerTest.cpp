#include "compat/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace HV50
{
namespace
{

// A pacer on a hand-moved clock: each frame takes its work time, then the swap, which does its own
// work and then returns at once (the swap does not wait) or at the display's next refresh (it does).
struct PacedRun
{
    double now = 100.0;
    double busy = 0.0;        // the process's CPU seconds
    double realRefresh = 0.0; // hertz of a display whose swap waits; 0: the swap returns at once
    double swapWork = 0.0;    // seconds the swap works (finishing the frame), busy all the while
    bool swapSpins = false;   // the swap keeps the process busy while it waits for the refresh
    std::vector<double> sleeps;
    FramePacer pacer{[this] { return now; },
                     [this](double seconds)
                     {
                         sleeps.push_back(seconds);
                         now += seconds;
                     },
                     [this] { return busy; }};

    // The refresh the swap waits for: the first one after now.
    long NextRefresh() const { return static_cast<long>(std::floor(now * realRefresh + 1e-9)) + 1; }

    // Runs one frame; returns the refresh it was shown at (0 when the swap does not wait).
    long Frame(double work)
    {
        now += work;
        pacer.BeforeSwap();
        now += swapWork;
        busy += swapWork;
        long shownAt = 0;
        if (realRefresh > 0)
        {
            shownAt = NextRefresh();
            const double shown = shownAt / realRefresh;
            if (swapSpins)
                busy += shown - now;
            now = shown;
        }
        pacer.AfterSwap();
        return shownAt;
    }

    // Runs the frames on a display whose swap waits; returns the refreshes that showed no new frame.
    int MissedRefreshes(double work, int frames)
    {
        long shownAt = Frame(work);
        int missed = 0;
        for (int frame = 0; frame < frames; ++frame)
        {
            const long next = Frame(work);
            missed += static_cast<int>(next - shownAt - 1);
            shownAt = next;
        }
        return missed;
    }

    // The seconds each frame took from swap to swap.
    std::vector<double> Run(const std::vector<double>& workSeconds)
    {
        std::vector<double> frames;
        double lastSwap = now;
        for (const double work : workSeconds)
        {
            Frame(work);
            frames.push_back(now - lastSwap);
            lastSwap = now;
        }
        return frames;
    }

    // The frames the pacer watches before it decides.
    void Measure(double work = 0.001)
    {
        for (int frame = 0; frame <= FramePacer::kMeasuredFrames; ++frame)
            Frame(work);
    }
};

TEST(FramePacer, AFrameThatEndsEarlyWaitsOutTheRefreshInterval)
{
    struct TPacingCase
    {
        const char* name;
        bool enabled;
        double refreshRate;
        std::vector<double> work;
        std::vector<double> frames; // the first frame starts the count and never waits
    };
    const TPacingCase cases[] = {
        {"early swaps at 60 Hz", true, 60, {0.002, 0.002, 0.005}, {0.002, 1.0 / 60, 1.0 / 60}},
        {"an unknown rate counts as 60 Hz", true, 0, {0.001, 0.001}, {0.001, 1.0 / 60}},
        {"144 Hz", true, 144, {0.001, 0.003}, {0.001, 1.0 / 144}},
        {"an exact rate", true, 59.94, {0.001, 0.001}, {0.001, 1.0 / 59.94}},
        {"a slow frame waits for nothing and starts the next interval", true, 60, {0.001, 0.030, 0.004},
         {0.001, 0.030, 1.0 / 60}},
        {"not asked for", false, 60, {0.002, 0.002}, {0.002, 0.002}},
    };
    for (const TPacingCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        PacedRun run;
        run.pacer.SetEnabled(test.enabled);
        run.pacer.SetRefreshRate(test.refreshRate);
        run.Measure();
        EXPECT_EQ(run.pacer.IsPacing(), test.enabled);
        const std::vector<double> frames = run.Run(test.work);
        ASSERT_EQ(frames.size(), test.frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_NEAR(frames[i], test.frames[i], 1e-9) << "frame " << i;
        if (!test.enabled)
        {
            EXPECT_TRUE(run.sleeps.empty());
        }
    }
}

// Nothing is paced before the swaps have been measured.
TEST(FramePacer, TheFirstFramesOnlyMeasure)
{
    PacedRun run;
    run.pacer.SetEnabled(true);
    run.pacer.SetRefreshRate(60);
    const std::vector<double> frames = run.Run(std::vector<double>(FramePacer::kMeasuredFrames, 0.002));
    for (const double frame : frames)
        EXPECT_NEAR(frame, 0.002, 1e-9);
    EXPECT_TRUE(run.sleeps.empty());
}

// A swap that waits for a 60 Hz display, which says it is 59 Hz, 144 Hz or nothing: the pacer
// adds nothing, and every refresh shows a new frame, whether the frame's work is light or takes
// most of the interval.
TEST(FramePacer, ASwapThatWaitsForTheDisplayMissesNoRefresh)
{
    struct TWaitingCase
    {
        double reportedRate;
        double work;
    };
    const TWaitingCase cases[] = {{59, 0.002}, {59, 0.014}, {144, 0.002}, {0, 0.002}, {30, 0.002}};
    for (const TWaitingCase& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.reportedRate << " Hz reported, work " << test.work);
        PacedRun run;
        run.realRefresh = 60;
        run.pacer.SetEnabled(true);
        run.pacer.SetRefreshRate(test.reportedRate);
        EXPECT_EQ(run.MissedRefreshes(test.work, 600), 0);
        EXPECT_FALSE(run.pacer.IsPacing());
        EXPECT_TRUE(run.sleeps.empty());
    }
}

// A window moved from a display whose swap returns at once to one whose swap waits: after the
// move the swaps are measured again and pacing stops; moved back, it starts again.
TEST(FramePacer, AMoveToAnotherDisplayMeasuresTheSwapsAgain)
{
    PacedRun run;
    run.pacer.SetEnabled(true);
    run.pacer.SetRefreshRate(60);
    run.Measure();
    ASSERT_TRUE(run.pacer.IsPacing());

    run.realRefresh = 60;
    run.pacer.Remeasure();
    run.Measure();
    EXPECT_FALSE(run.pacer.IsPacing());

    run.realRefresh = 0;
    run.pacer.Remeasure();
    run.Measure();
    EXPECT_TRUE(run.pacer.IsPacing());

    // A new rate is measured again too.
    run.pacer.SetRefreshRate(75);
    EXPECT_FALSE(run.pacer.IsPacing());
    run.Measure();
    EXPECT_TRUE(run.pacer.IsPacing());
    EXPECT_NEAR(run.pacer.GetInterval(), 1.0 / 75, 1e-12);
}

// Slow first frames (the game loading) or a spell of heavy ones decide nothing for good: once the
// frames are light again on swaps that return at once, they are paced, and stay paced, the pacer's
// own sleep not counted as frame time. On a display whose swap waits, nothing is paced after them.
TEST(FramePacer, PacingFollowsTheSwapsAfterSlowFrames)
{
    for (const double realRefresh : {0.0, 60.0})
    {
        SCOPED_TRACE(realRefresh);
        const bool early = realRefresh == 0;
        PacedRun run;
        run.realRefresh = realRefresh;
        run.pacer.SetEnabled(true);
        run.pacer.SetRefreshRate(60);
        run.Run(std::vector<double>(8, 0.040));
        EXPECT_FALSE(run.pacer.IsPacing()) << "slow frames need no pacing";
        run.Run(std::vector<double>(FramePacer::kMeasuredFrames, 0.001));
        EXPECT_EQ(run.pacer.IsPacing(), early);

        std::vector<double> frames = run.Run(std::vector<double>(600, 0.001));
        for (std::size_t i = 1; i < frames.size(); ++i)
            ASSERT_NEAR(frames[i], 1.0 / 60, 1e-9) << "frame " << i;
        EXPECT_EQ(run.pacer.IsPacing(), early);

        run.Run(std::vector<double>(FramePacer::kMeasuredFrames, 0.030));
        EXPECT_FALSE(run.pacer.IsPacing()) << "heavy frames need no pacing";
        run.Run(std::vector<double>(FramePacer::kMeasuredFrames, 0.002));
        frames = run.Run({0.002, 0.002});
        EXPECT_EQ(run.pacer.IsPacing(), early);
        EXPECT_NEAR(frames[1], 1.0 / 60, 1e-9);
        if (!early)
        {
            EXPECT_TRUE(run.sleeps.empty());
        }
    }
}

// A software rasteriser finishes the frame in the swap, which then takes most of a short frame but
// keeps the process busy: it is not waiting for a display, so the frames are paced. A swap as long
// that leaves the process idle is waiting, and is left alone.
TEST(FramePacer, ASwapThatFinishesTheFrameIsPaced)
{
    PacedRun run;
    run.swapWork = 0.0035;
    run.pacer.SetEnabled(true);
    run.pacer.SetRefreshRate(60);
    run.Measure(0.0025);
    EXPECT_TRUE(run.pacer.IsPacing());
    const std::vector<double> frames = run.Run(std::vector<double>(120, 0.0025));
    for (std::size_t i = 1; i < frames.size(); ++i)
        ASSERT_NEAR(frames[i], 1.0 / 60, 1e-9) << "frame " << i;

    PacedRun waiting;
    waiting.realRefresh = 400; // waits up to 2.5 ms, idle, in each swap
    waiting.pacer.SetEnabled(true);
    waiting.pacer.SetRefreshRate(60);
    waiting.Measure(0.001);
    EXPECT_FALSE(waiting.pacer.IsPacing());
    EXPECT_TRUE(waiting.sleeps.empty());
}

// A display that refreshes faster than it says (144 or 120 Hz, reported as 60) keeps every refresh,
// whether its driver sleeps or spins in the swap while it waits, and however much of the refresh
// the frame's work takes: the pacer may try the first frames, then sees that the swaps still end
// on the display's refreshes, and leaves them alone until the window moves to another display.
TEST(FramePacer, ADisplayFasterThanItSaysKeepsEveryRefresh)
{
    struct TFastCase
    {
        double realRefresh;
        bool spins;
        double work;
    };
    const TFastCase cases[] = {{144, false, 0.002}, {144, true, 0.002}, {120, true, 0.002},
                               {144, true, 0.005},  {144, false, 0.005}, {75, true, 0.004}};
    for (const TFastCase& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.realRefresh << " Hz, spins " << test.spins << ", work "
                                        << test.work);
        PacedRun run;
        run.realRefresh = test.realRefresh;
        run.swapSpins = test.spins;
        run.pacer.SetEnabled(true);
        run.pacer.SetRefreshRate(60);
        run.Run(std::vector<double>(4 * FramePacer::kMeasuredFrames, test.work));
        EXPECT_FALSE(run.pacer.IsPacing());
        const std::size_t triedSleeps = run.sleeps.size();
        EXPECT_EQ(run.MissedRefreshes(test.work, 600), 0);
        EXPECT_EQ(run.sleeps.size(), triedSleeps);

        run.realRefresh = 0;
        run.pacer.Remeasure();
        run.Measure();
        EXPECT_TRUE(run.pacer.IsPacing()) << "on a display whose swap returns at once";
    }
}

// A software rasteriser's frames are not locked to any period: their work varies from frame to
// frame, and the swap that finishes them ends where the work does. They are paced from the start.
TEST(FramePacer, FramesThatVaryAreNotTakenForRefreshes)
{
    PacedRun run;
    run.swapWork = 0.0035;
    run.pacer.SetEnabled(true);
    run.pacer.SetRefreshRate(60);
    std::vector<double> work;
    for (int frame = 0; frame < 240; ++frame)
        work.push_back(0.002 + 0.001 * (frame % 3) / 2);
    const std::vector<double> frames = run.Run(work);
    EXPECT_TRUE(run.pacer.IsPacing());
    for (std::size_t i = FramePacer::kMeasuredFrames + 2; i < frames.size(); ++i)
        ASSERT_NEAR(frames[i], 1.0 / 60, 1e-9) << "frame " << i;
}

// A sleep that overshoots shortens the next wait, so the rate stays that of the display.
TEST(FramePacer, OversleepingDoesNotLowerTheRate)
{
    PacedRun run;
    run.pacer.SetEnabled(true);
    run.pacer.SetRefreshRate(50);
    run.Measure();
    double start = 0.0;
    for (int frame = 0; frame < 101; ++frame)
    {
        run.Frame(0.001);
        if (frame == 0)
            start = run.now;
        run.now += 0.0015; // the sleeper wakes late
    }
    // 100 intervals of 20 ms after the first frame, give or take the last late wake.
    EXPECT_NEAR(run.now - start, 100 * 0.020, 0.003);
}

} // namespace
} // namespace HV50
