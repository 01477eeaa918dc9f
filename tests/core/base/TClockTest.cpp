/*
 * Moves time by hand to check the clock's arithmetic. The fixture swaps the clock's static time
 * source for a function that returns one shared counter, so a test sets the counter, calls the
 * clock and compares whole milliseconds without waiting. The source is not tied to one clock, so
 * the old one goes back after each test. The last test runs without the fixture and sleeps against
 * the default source.
 */
#include "core/base/TClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

namespace HV50
{
namespace
{

std::int32_t gNow = 0;

std::int32_t SteppedTime()
{
    return gNow;
}

class TClockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 0;
        // SetTimeSource returns the source it replaces, and TearDown needs that to undo the swap.
        m_previous = TClock::SetTimeSource(&SteppedTime);
    }
    void TearDown() override { TClock::SetTimeSource(m_previous); }

private:
    TClock::TTimeSource m_previous = nullptr;
};

TEST_F(TClockTest, WorkedExample)
{
    const auto clock = TClock::Create();
    gNow = 1000;
    clock->Start();
    EXPECT_EQ(clock->GetTime(), 0);
    gNow = 1500;
    EXPECT_EQ(clock->GetTime(), 500);
    EXPECT_FALSE(clock->Pause());
    gNow = 2500;
    EXPECT_EQ(clock->GetTime(), 500);
    clock->Start();
    EXPECT_EQ(clock->GetTime(), 500);
    // The pause from 1500 to 2500 is not counted: 500 from the first run plus 3000 - 2500 gives
    // 1000.
    gNow = 3000;
    EXPECT_EQ(clock->GetTime(), 1000);
}

TEST_F(TClockTest, NewClockIsPausedAtZero)
{
    const auto clock = TClock::Create();
    gNow = 5000;
    EXPECT_EQ(clock->GetTime(), 0);
    EXPECT_TRUE(clock->Pause());
}

TEST_F(TClockTest, PauseReportsWhetherItWasPaused)
{
    const auto clock = TClock::Create();
    clock->Start();
    EXPECT_FALSE(clock->Pause());
    EXPECT_TRUE(clock->Pause());
}

TEST_F(TClockTest, StartWhileRunningChangesNothing)
{
    const auto clock = TClock::Create();
    clock->Start();
    gNow = 400;
    // If this second Start moved the starting point to 400, the reading at 700 would be 300.
    clock->Start();
    gNow = 700;
    EXPECT_EQ(clock->GetTime(), 700);
}

TEST_F(TClockTest, ResetOfRunningClockResumesFromZero)
{
    const auto clock = TClock::Create();
    gNow = 100;
    clock->Start();
    gNow = 900;
    clock->Reset();
    EXPECT_EQ(clock->GetTime(), 0);
    gNow = 5000;
    // Reset also stops the clock, so the time from 900 to 5000 adds nothing until the next Start.
    EXPECT_EQ(clock->GetTime(), 0);
    clock->Start();
    gNow = 5250;
    EXPECT_EQ(clock->GetTime(), 250);
}

TEST_F(TClockTest, SetTimeKeepsRunningOrPausedState)
{
    const auto running = TClock::Create();
    running->Start();
    gNow = 300;
    running->SetTime(10000);
    gNow = 350;
    EXPECT_EQ(running->GetTime(), 10050);

    const auto paused = TClock::Create();
    paused->Start();
    paused->Pause();
    paused->SetTime(42);
    gNow = 900;
    EXPECT_EQ(paused->GetTime(), 42);
    paused->Start();
    gNow = 1000;
    EXPECT_EQ(paused->GetTime(), 142);
}

TEST_F(TClockTest, SurvivesTimerWrapAround)
{
    gNow = std::numeric_limits<std::int32_t>::max() - 100;
    const auto clock = TClock::Create();
    clock->Start();
    // It takes 100 steps to reach the maximum, one to wrap to the minimum and 99 more, so 200 in
    // all. The difference has to wrap as well.
    gNow = std::numeric_limits<std::int32_t>::min() + 99; // 200 ms later
    EXPECT_EQ(clock->GetTime(), 200);
}

TEST_F(TClockTest, ClassIdentity)
{
    const auto clock = TClock::Create();
    EXPECT_STREQ(clock->GetClassName(), "TClock");
    EXPECT_TRUE(clock->IsKindOf(TClock::ClassId()));
    EXPECT_TRUE(clock->IsA(TClock::ClassId()));
    static const char otherClass = 0;
    EXPECT_FALSE(clock->IsKindOf(&otherClass));
    EXPECT_EQ(clock->shared_from_this(), clock);
}

TEST(TClockDefaultSource, FollowsTheMonotonicClock)
{
    const auto clock = TClock::Create();
    clock->Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::int32_t elapsed = clock->GetTime();
    EXPECT_GE(elapsed, 29);
    EXPECT_LT(elapsed, 5000);
}

} // namespace
} // namespace HV50
