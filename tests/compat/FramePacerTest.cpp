#include "compat/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace HV50
{
namespace
{

// A pacer on a hand-moved clock: each frame takes its work time, then the swap, which does its own
// work and then returns at once (the swap does not wait) or at the display's next refresh (it does),
// maybe a little late.
struct PacedRun
{
    // Frames that may run at another spacing than the interval when pacing starts: the frame that
    // starts the look's schedule and the frames the look judges.
    static constexpr int kLookFrames = FramePacer::kMeasuredFrames + 1;

    double now = 100.0;
    double busy = 0.0;        // the process's CPU seconds
    double realRefresh = 0.0; // hertz of a display whose swap waits; 0: the swap returns at once
    double swapWork = 0.0;    // seconds the swap works (finishing the frame), busy all the while
    bool swapSpins = false;   // the swap keeps the process busy while it waits for the refresh
    std::function<double(long frame)> returnsLate; // seconds after the refresh the swap returns
    long frames = 0;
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
            const double late = returnsLate ? returnsLate(frames) : 0.0;
            if (swapSpins)
                busy += shown + late - now;
            now = shown + late;
        }
        ++frames;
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
    const TWaitingCase cases[] = {{59, 0.002}, {59, 0.014}, {144, 0.002}, {0, 0.002}};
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
    for (std::size_t i = PacedRun::kLookFrames + 1; i < frames.size(); ++i)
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
// on the display's refreshes, and leaves them alone until it looks again.
TEST(FramePacer, ADisplayFasterThanItSaysKeepsEveryRefresh)
{
    struct TFastCase
    {
        double realRefresh;
        double reportedRate;
        bool spins;
        double work;
    };
    const TFastCase cases[] = {{144, 60, false, 0.002}, {144, 60, true, 0.002},  {120, 60, true, 0.002},
                               {144, 60, true, 0.005},  {144, 60, false, 0.005}, {75, 60, true, 0.004},
                               {60, 30, false, 0.002}};
    for (const TFastCase& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.realRefresh << " Hz reported as " << test.reportedRate
                                        << ", spins " << test.spins << ", work " << test.work);
        PacedRun run;
        run.realRefresh = test.realRefresh;
        run.swapSpins = test.spins;
        run.pacer.SetEnabled(true);
        run.pacer.SetRefreshRate(test.reportedRate);
        // Past the look that frames ending early for long bring, when the swaps seem to wait.
        const double start = run.now;
        while (run.now - start < FramePacer::kEarlyFramesLookSeconds + 1)
            run.Frame(test.work);
        EXPECT_FALSE(run.pacer.IsPacing());
        const std::size_t triedSleeps = run.sleeps.size();
        EXPECT_EQ(run.MissedRefreshes(test.work, static_cast<int>(7 * test.realRefresh)), 0);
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
    for (std::size_t i = FramePacer::kMeasuredFrames + 2 + PacedRun::kLookFrames; i < frames.size(); ++i)
        ASSERT_NEAR(frames[i], 1.0 / 60, 1e-9) << "frame " << i;
}

// Swaps on a display faster than it says that return a little late now and then, as a driver's
// thread does when it is not scheduled at once: neither a late swap among the frames measured nor
// a few during the look hide the display, which keeps every refresh once the look is over.
TEST(FramePacer, LateSwapsDoNotHideADisplayFasterThanItSays)
{
    struct TLateCase
    {
        const char* name;
        double realRefresh;
        std::function<double(long)> returnsLate;
    };
    const TLateCase cases[] = {
        {"every swap up to 0.4 ms late", 144,
         [](long n) { return 0.0004 * static_cast<double>(n * 7 % 11) / 10; }},
        {"one swap in twenty 1 ms late", 144, [](long n) { return n % 20 == 3 ? 0.001 : 0.0; }},
        {"a late swap among the frames measured", 144, [](long n) { return n == 3 ? 0.001 : 0.0; }},
        {"late swaps in the look", 144, [](long n) { return n == 10 || n == 12 ? 0.0015 : 0.0; }},
        {"120 Hz, every swap up to 1 ms late", 120,
         [](long n) { return 0.001 * static_cast<double>(n * 5 % 7) / 6; }},
    };
    for (const TLateCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        PacedRun run;
        run.realRefresh = test.realRefresh;
        run.swapSpins = true;
        run.returnsLate = test.returnsLate;
        run.pacer.SetEnabled(true);
        run.pacer.SetRefreshRate(60);
        run.Run(std::vector<double>(static_cast<std::size_t>(test.realRefresh / 2), 0.002));
        EXPECT_FALSE(run.pacer.IsPacing());
        EXPECT_EQ(run.MissedRefreshes(0.002, static_cast<int>(3 * test.realRefresh)), 0);
    }
}

// A look that late swaps spoil paces a display faster than it says for a while, not for good: the
// next look finds the refreshes again.
TEST(FramePacer, ASpoiledLookIsTakenAgain)
{
    PacedRun run;
    run.realRefresh = 144;
    run.swapSpins = true;
    run.returnsLate = [](long n) { return n >= 6 && n < 30 && n % 2 == 0 ? 0.002 : 0.0; };
    run.pacer.SetEnabled(true);
    run.pacer.SetRefreshRate(60);
    run.Run(std::vector<double>(60, 0.002));
    EXPECT_TRUE(run.pacer.IsPacing()) << "the look saw the swaps off the refreshes";
    EXPECT_GT(run.MissedRefreshes(0.002, 60), 60);
    const double start = run.now;
    while (run.now - start < FramePacer::kLookAgainSeconds)
        run.Frame(0.002);
    run.Run(std::vector<double>(PacedRun::kLookFrames + 1, 0.002));
    EXPECT_FALSE(run.pacer.IsPacing());
    EXPECT_EQ(run.MissedRefreshes(0.002, 600), 0);
}

// A software rasteriser whose frames take a whole fraction of the interval, their swap working to
// the end, ends its swaps on a beat a faster display could have: the look sees them move with their
// start, and they are paced, at the first look and the next.
TEST(FramePacer, SoftwareFramesAWholeFractionOfTheIntervalArePaced)
{
    for (const int fraction : {2, 3, 4})
    {
        SCOPED_TRACE(fraction);
        const double interval = 1.0 / 60;
        PacedRun run;
        run.swapWork = interval / fraction - 0.002;
        run.pacer.SetEnabled(true);
        run.pacer.SetRefreshRate(60);
        run.Run(std::vector<double>(FramePacer::kMeasuredFrames + 2 * PacedRun::kLookFrames, 0.002));
        EXPECT_TRUE(run.pacer.IsPacing());
        for (const double frame : run.Run(std::vector<double>(60, 0.002)))
            ASSERT_NEAR(frame, interval, 1e-9);
        const double start = run.now;
        while (run.now - start < FramePacer::kLookAgainSeconds + 1)
            run.Frame(0.002);
        EXPECT_TRUE(run.pacer.IsPacing());
        for (const double frame : run.Run(std::vector<double>(60, 0.002)))
            ASSERT_NEAR(frame, interval, 1e-9);
    }
}

// Frames left to a display that sets the pace are paced once its swap stops waiting (a compositor
// that turns vsync off), with no move to another display.
TEST(FramePacer, SwapsThatStopWaitingArePacedAgain)
{
    PacedRun run;
    run.realRefresh = 144;
    run.swapSpins = true;
    run.pacer.SetEnabled(true);
    run.pacer.SetRefreshRate(60);
    run.Run(std::vector<double>(4 * FramePacer::kMeasuredFrames, 0.002));
    ASSERT_FALSE(run.pacer.IsPacing());

    run.realRefresh = 0;
    const std::vector<double> frames = run.Run(std::vector<double>(4 * FramePacer::kMeasuredFrames, 0.002));
    EXPECT_TRUE(run.pacer.IsPacing());
    EXPECT_NEAR(frames.back(), 1.0 / 60, 1e-9);
}

// A burst of load (frames longer than the interval for half a second) that lands on a look ends it
// without a verdict: the frames are paced meanwhile, and the look is taken again soon, which finds
// the faster display again.
TEST(FramePacer, ALookThatLoadSpoilsIsTakenAgainSoon)
{
    for (const double realRefresh : {120.0, 240.0})
    {
        SCOPED_TRACE(realRefresh);
        PacedRun run;
        run.realRefresh = realRefresh;
        run.swapSpins = true;
        run.pacer.SetEnabled(true);
        run.pacer.SetRefreshRate(60);
        run.Run(std::vector<double>(static_cast<std::size_t>(realRefresh / 2), 0.002));
        ASSERT_FALSE(run.pacer.IsPacing());

        // Up to the next look, then load on it.
        const double start = run.now;
        while (run.now - start < FramePacer::kLookAgainSeconds && !run.pacer.IsPacing())
            run.Frame(0.002);
        ASSERT_TRUE(run.pacer.IsPacing()) << "looking again";
        const double burst = run.now;
        while (run.now - burst < 0.5)
            run.Frame(0.020);
        EXPECT_TRUE(run.pacer.IsPacing()) << "no verdict: paced meanwhile";

        const double afterBurst = run.now;
        while (run.now - afterBurst < FramePacer::kLookRetrySeconds + 1)
            run.Frame(0.002);
        EXPECT_FALSE(run.pacer.IsPacing());
        EXPECT_EQ(run.MissedRefreshes(0.002, static_cast<int>(5 * realRefresh)), 0);
    }
}

// A swap that takes most of a short frame without working and without keeping any beat (it waits
// for a busy display server, not for a refresh) seems to wait for the display: the frames are left
// alone at first. Once they have ended early for long, a look sees them miss every beat, and they
// are paced to the interval, also past the next look.
TEST(FramePacer, FramesLeftAloneThatEndEarlyForLongArePacedOnceALookSeesThemMissTheBeat)
{
    PacedRun run;
    run.pacer.SetEnabled(true);
    run.pacer.SetRefreshRate(60);
    const auto frame = [&run](long n)
    {
        run.now += 0.002 + 0.0001 * static_cast<double>(n % 3);
        run.pacer.BeforeSwap();
        run.now += 0.006; // idle in the swap
        run.pacer.AfterSwap();
    };
    long n = 0;
    const double start = run.now;
    while (run.now - start < FramePacer::kEarlyFramesLookSeconds / 2)
        frame(n++);
    EXPECT_FALSE(run.pacer.IsPacing());
    EXPECT_TRUE(run.sleeps.empty());

    while (run.now - start < FramePacer::kEarlyFramesLookSeconds + 1)
        frame(n++);
    EXPECT_TRUE(run.pacer.IsPacing());
    for (const double seconds : {1.0, FramePacer::kLookAgainSeconds + 1})
    {
        const double from = run.now;
        while (run.now - from < seconds)
            frame(n++);
        EXPECT_TRUE(run.pacer.IsPacing()) << seconds;
        double last = run.now;
        frame(n++);
        EXPECT_NEAR(run.now - last, 1.0 / 60, 1e-9) << seconds;
    }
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
