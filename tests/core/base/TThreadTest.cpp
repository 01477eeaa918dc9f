/*
 * Checks a thread wrapper's life cycle, from start through stop request and join to restart, and
 * how its priorities reach the Linux scheduler. A small subclass does the observing: its run
 * stores what it sees in atomics on the object and then fulfils a promise. A test can therefore
 * wait for the run or join it, and read the results afterwards.
 */
#include "core/base/TThread.h"

#include "core/base/TThreadNumber.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace HV50
{
namespace
{

// Records what its run saw: its thread number, nice value and scheduling policy.
class RecordingThread : public TThread
{
public:
    explicit RecordingThread(bool waitForStop)
        : m_waitForStop(waitForStop)
    {
    }
    // Joins here, since Run uses members of this class and they are destroyed before the base
    // destructor starts.
    ~RecordingThread() override { Join(); }

    // Call at most once per object: a promise hands out its future a single time and throws on a
    // second request.
    std::future<void> Finished() { return m_finished.get_future(); }

    std::atomic<int> runs{0};
    std::atomic<int> threadNumber{-1};
    std::atomic<int> nice{0};
    std::atomic<int> policy{-1};

protected:
    void Run(const std::atomic<bool>& stopRequested) override
    {
        threadNumber = GetCurrentThreadNumber();
        // On Linux a nice value belongs to a thread, so the thread id is passed to read this
        // thread's own value.
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        policy = sched_getscheduler(0);
        while (m_waitForStop && !stopRequested.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A restarted object runs this again, and fulfilling the promise a second time would
        // throw, so only the first run does it.
        if (++runs == 1)
            m_finished.set_value();
    }

private:
    bool m_waitForStop;
    std::promise<void> m_finished;
};

TEST(TThread, RunsUntilStopIsRequested)
{
    RecordingThread thread(true);
    auto finished = thread.Finished();
    ASSERT_TRUE(thread.Start(TThread::Normal));
    EXPECT_EQ(finished.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    EXPECT_FALSE(thread.IsStopRequested());

    thread.Join();
    EXPECT_EQ(finished.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(thread.runs, 1);
    EXPECT_FALSE(thread.IsStopRequested());
}

TEST(TThread, JoinOnFinishedThreadClearsTheFlag)
{
    RecordingThread thread(false);
    auto finished = thread.Finished();
    ASSERT_TRUE(thread.Start(TThread::Normal));
    finished.wait();
    thread.Join();
    EXPECT_FALSE(thread.IsStopRequested());
}

TEST(TThread, JoinOnNeverStartedThreadReturns)
{
    RecordingThread thread(false);
    thread.Join();
    EXPECT_FALSE(thread.IsStopRequested());
    EXPECT_EQ(thread.runs, 0);
}

TEST(TThread, RefusesSecondStartWhileRunningAndRestartsAfterJoin)
{
    // Waiting for the stop request keeps the first run alive, so the second Start is certain to
    // meet a running thread.
    RecordingThread thread(true);
    ASSERT_TRUE(thread.Start(TThread::Normal));
    EXPECT_FALSE(thread.Start(TThread::Normal));
    thread.Join();
    ASSERT_TRUE(thread.Start(TThread::Normal));
    thread.Join();
    EXPECT_EQ(thread.runs, 2);
}

TEST(TThread, EachThreadGetsItsOwnNumber)
{
    RecordingThread first(false);
    RecordingThread second(false);
    ASSERT_TRUE(first.Start(TThread::Normal));
    ASSERT_TRUE(second.Start(TThread::Normal));
    first.Join();
    second.Join();
    const int self = GetCurrentThreadNumber();
    EXPECT_GE(first.threadNumber, 0);
    EXPECT_GE(second.threadNumber, 0);
    EXPECT_NE(first.threadNumber, self);
    EXPECT_NE(second.threadNumber, self);
    EXPECT_NE(first.threadNumber, second.threadNumber);
}

TEST(TThread, PrioritiesMapToNiceValuesAndIdlePolicy)
{
    // Nice values end at 19. The BelowNormal row needs base + 5, so 14 is the highest base that
    // still fits.
    const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (base > 14)
        GTEST_SKIP() << "this process runs too low to lower a thread further";
    // Raising priority needs a privilege, so one step up is tried and undone. With base 0,
    // AboveNormal should give -5 if the step worked and 0 if not.
    const bool mayRaise = setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), base - 1) == 0;
    if (mayRaise)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), base);

    const struct
    {
        int priority;
        int nice;
        int policy;
    } cases[] = {
        {TThread::Normal, base, SCHED_OTHER},
        {2, base, SCHED_OTHER}, // highest is not granted
        {TThread::BelowNormal, base + 5, SCHED_OTHER},
        {TThread::AboveNormal, mayRaise ? base - 5 : base, SCHED_OTHER},
        {TThread::Lowest, base, SCHED_IDLE},
    };
    for (const auto& c : cases)
    {
        RecordingThread thread(false);
        ASSERT_TRUE(thread.Start(c.priority));
        thread.Join();
        EXPECT_EQ(thread.policy, c.policy) << c.priority;
        // The nice value in the SCHED_IDLE row is a filler and is not compared.
        if (c.policy != SCHED_IDLE)
        {
            EXPECT_EQ(thread.nice, c.nice) << c.priority;
        }
    }
}

} // namespace
} // namespace HV50
