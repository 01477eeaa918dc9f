#include "core/ui/TAnimTask.h"

#include "core/base/TClock.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

std::int32_t g_now = 0;

std::int32_t SteppedNow()
{
    return g_now;
}

class TCountingTask : public TAnimTask
{
public:
    using TAnimTask::TAnimTask;
    bool Animate() override
    {
        ++fired;
        return true;
    }
    int fired = 0;
};

class TAnimTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_now = 5000;
        m_previous = TClock::SetTimeSource(&SteppedNow);
    }
    void TearDown() override { TClock::SetTimeSource(m_previous); }

    // One update pass: fires the task when it is due; answers how often Animate ran.
    static int Pass(TCountingTask& task)
    {
        const int before = task.fired;
        if (task.IsDue(0))
            task.Fire();
        return task.fired - before;
    }

    TClock::TTimeSource m_previous = nullptr;
};

TEST_F(TAnimTaskTest, NewTaskIsDueAtOnceAndStopEndsUpdatesAndDraws)
{
    TCountingTask task;
    EXPECT_EQ(task.GetLateness(), 0);
    EXPECT_EQ(Pass(task), 1);
    EXPECT_FALSE(task.IsDue(1));
    task.Stop();
    g_now += 10000;
    EXPECT_EQ(task.GetLateness(), -1);
    EXPECT_FALSE(task.IsDue(0));
    EXPECT_FALSE(task.IsDue(1));
}

TEST_F(TAnimTaskTest, LateTasksFireByMode)
{
    struct Case
    {
        int mode;
        std::int32_t late;
        int firedNow;
        int firedNextPass;     // at the same time
        std::int32_t lateness; // after the two passes
    };
    // Interval 100 in every case.
    const Case cases[] = {
        {2, 350, 1, 1, 150},   // fixed schedule, one firing per pass
        {3, 350, 4, 0, -50},   // fixed schedule, caught up in one pass
        {1, 30, 1, 0, -100},   // re-based on the late firing
        {0, 350, 1, 1, 350},   // interval forced to 0: every pass
        {2, 1500, 1, 0, -100}, // over a second late: the missed firings are dropped
        {3, 1500, 1, 0, -100}, {1, 1500, 1, 0, -100}, {7, 350, 1, 1, 150}, // an unknown mode acts as mode 2
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.late << " ms late");
        TCountingTask task;
        task.SetInterval(100, c.mode);
        g_now += 100 + c.late;
        EXPECT_EQ(Pass(task), c.firedNow);
        EXPECT_EQ(Pass(task), c.firedNextPass);
        EXPECT_EQ(task.GetLateness(), c.lateness);
        g_now = 5000;
    }
}

TEST_F(TAnimTaskTest, SetIntervalMovesTheDueTime)
{
    TCountingTask task;
    g_now += 20;
    task.SetInterval(500, 0); // 500 ms after creation, then every pass
    EXPECT_EQ(task.GetLateness(), -480);
    g_now += 480;
    EXPECT_EQ(Pass(task), 1);
    EXPECT_EQ(Pass(task), 1);

    task.Stop();
    task.SetInterval(300, 2); // a stopped task counts from now
    EXPECT_EQ(task.GetLateness(), -300);
}

TEST_F(TAnimTaskTest, ChangingTheClockKeepsTheLateness)
{
    TCountingTask task;
    task.SetInterval(100, 1); // due in 100 ms on the timer
    auto clock = TClock::Create();
    clock->SetTime(40);
    task.SetClock(clock);
    EXPECT_EQ(task.GetLateness(), -100);
    clock->SetTime(140);
    EXPECT_TRUE(task.IsDue(0));

    task.Stop();
    task.SetClock(nullptr);
    EXPECT_EQ(task.GetLateness(), -1);
}

} // namespace
} // namespace HV50
