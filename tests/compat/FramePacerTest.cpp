#include "compat/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace HV50
{
namespace
{

// A pacer on a hand-moved clock: each frame takes its work time, then the swap returns.
struct PacedRun
{
    double now = 100.0;
    std::vector<double> sleeps;
    FramePacer pacer{[this] { return now; },
                     [this](double seconds)
                     {
                         sleeps.push_back(seconds);
                         now += seconds;
                     }};

    // The seconds each frame took from swap to swap.
    std::vector<double> Run(const std::vector<double>& workSeconds)
    {
        std::vector<double> frames;
        double lastSwap = now;
        for (const double work : workSeconds)
        {
            now += work;
            pacer.AfterSwap();
            frames.push_back(now - lastSwap);
            lastSwap = now;
        }
        return frames;
    }
};

TEST(FramePacer, AFrameThatEndsEarlyWaitsOutTheRefreshInterval)
{
    struct TPacingCase
    {
        const char* name;
        bool enabled;
        int refreshRate;
        std::vector<double> work;
        std::vector<double> frames; // the first frame starts the count and never waits
    };
    const TPacingCase cases[] = {
        {"early swaps at 60 Hz", true, 60, {0.002, 0.002, 0.005}, {0.002, 1.0 / 60, 1.0 / 60}},
        {"an unknown rate counts as 60 Hz", true, 0, {0.001, 0.001}, {0.001, 1.0 / 60}},
        {"144 Hz", true, 144, {0.001, 0.003}, {0.001, 1.0 / 144}},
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
        const std::vector<double> frames = run.Run(test.work);
        ASSERT_EQ(frames.size(), test.frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_NEAR(frames[i], test.frames[i], 1e-9) << "frame " << i;
        if (!test.enabled)
            EXPECT_TRUE(run.sleeps.empty());
    }
}

// A sleep that overshoots shortens the next wait, so the rate stays that of the display.
TEST(FramePacer, OversleepingDoesNotLowerTheRate)
{
    PacedRun run;
    run.pacer.SetEnabled(true);
    run.pacer.SetRefreshRate(50);
    double start = 0.0;
    for (int frame = 0; frame < 101; ++frame)
    {
        run.now += 0.001;
        run.pacer.AfterSwap();
        if (frame == 0)
            start = run.now;
        run.now += 0.0015; // the sleeper wakes late
    }
    // 100 intervals of 20 ms after the first frame, give or take the last late wake.
    EXPECT_NEAR(run.now - start, 100 * 0.020, 0.003);
}

} // namespace
} // namespace HV50
