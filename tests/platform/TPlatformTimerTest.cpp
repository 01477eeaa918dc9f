/*
 * Checks that the timer reports milliseconds since its creation, less the time spent paused. Both
 * counters are injected as functions that read globals, so a test moves time by assigning to them.
 * With null sources the timer follows the system counter, which can itself be replaced.
 */
#include "platform/TPlatformTimer.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

std::uint32_t g_now = 0;
std::uint32_t g_paused = 0;

std::uint32_t FakeNow()
{
    return g_now;
}

std::uint32_t FakePaused()
{
    return g_paused;
}

TEST(TPlatformTimerTest, CountsFromCreationAcrossTheWrapOfTheSystemCounter)
{
    g_paused = 0;
    g_now = 0xFFFFFF00u;
    const TPlatformTimer timer(&FakeNow, &FakePaused);
    EXPECT_EQ(timer.GetTime(), 0u);
    g_now = 0xFFFFFFFFu;
    EXPECT_EQ(timer.GetTime(), 0xFFu);
    g_now = 0x00000100u; // the system counter wrapped
    // Unsigned subtraction carries the count over the wrap: 0x100 - 0xFFFFFF00 is 0x200 modulo
    // 2^32.
    EXPECT_EQ(timer.GetTime(), 0x200u);
}

TEST(TPlatformTimerTest, LeavesOutThePortalPauses)
{
    g_now = 5000;
    g_paused = 0;
    const TPlatformTimer timer(&FakeNow, &FakePaused);
    g_now = 8000;
    g_paused = 1200;
    // 3000 ms have passed since creation and 1200 of them were paused, which leaves 1800.
    EXPECT_EQ(timer.GetTime(), 1800u);
}

TEST(TPlatformTimerTest, SystemCounterRunsForward)
{
    const TPlatformTimer timer(nullptr, nullptr);
    const std::uint32_t first = timer.GetTime();
    EXPECT_LT(first, 1000u);
    const std::uint32_t start = TPlatformTimer::SystemMilliseconds();
    // Comparing the difference, not the absolute values, keeps this wait correct if the counter
    // wraps.
    while (TPlatformTimer::SystemMilliseconds() - start < 5)
    {
    }
    EXPECT_GE(timer.GetTime() - first, 5u);
}

} // namespace
} // namespace HV50

namespace HV50
{
namespace
{

std::uint32_t g_stepped = 0;
std::uint32_t SteppedNow()
{
    return g_stepped;
}

TEST(TPlatformTimerTest, ASetSystemSourceDrivesTheSystemCounterUntilRemoved)
{
    g_stepped = 4000;
    EXPECT_EQ(TPlatformTimer::SetSystemSource(&SteppedNow), nullptr);
    const TPlatformTimer timer(nullptr, nullptr);
    g_stepped += 16;
    EXPECT_EQ(TPlatformTimer::SystemMilliseconds(), 4016u);
    EXPECT_EQ(timer.GetTime(), 16u);
    // Setting a source returns the previous one. It is process-wide, so leaving it set would
    // freeze the system counter for later tests.
    EXPECT_EQ(TPlatformTimer::SetSystemSource(nullptr), &SteppedNow);
    EXPECT_NE(TPlatformTimer::SystemMilliseconds(), 4016u);
}

} // namespace
} // namespace HV50
