/*
 * Exercises a recursive mutex and its two scope helpers with real threads. Most cases keep the
 * mutex on the test's thread, let a second thread try to take, free or release it, and then read
 * the owner and the count back. Waiting on the future or joining the thread before those reads
 * makes the other thread's effect complete.
 */
#include "core/base/TMutex.h"

#include "core/base/TMutexLock.h"
#include "core/base/TMutexRelease.h"
#include "core/base/TThreadNumber.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace HV50
{
namespace
{

// Whether another thread can take the mutex at once (it lets go again straight away).
bool OtherThreadCanLock(TMutex& mutex)
{
    // The async policy forces a separate thread. A deferred call would run inside get() on the
    // caller's thread, where a recursive mutex would simply be granted once more.
    return std::async(std::launch::async, [&mutex] {
               if (!mutex.Lock(0))
                   return false;
               mutex.Unlock();
               return true;
           })
        .get();
}

TEST(TMutex, IsRecursiveAndExclusive)
{
    TMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());
    EXPECT_EQ(mutex.GetCount(), 2);
    EXPECT_EQ(mutex.GetOwner(), GetCurrentThreadNumber());
    EXPECT_TRUE(mutex.IsHeldByCurrentThread());
    EXPECT_FALSE(OtherThreadCanLock(mutex));

    mutex.Unlock();
    EXPECT_EQ(mutex.GetCount(), 1);
    EXPECT_FALSE(OtherThreadCanLock(mutex));

    mutex.Unlock();
    EXPECT_EQ(mutex.GetCount(), 0);
    EXPECT_FALSE(mutex.IsHeldByCurrentThread());
    EXPECT_TRUE(OtherThreadCanLock(mutex));
}

TEST(TMutex, TimedLockGivesUpAfterItsTimeOut)
{
    TMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    const auto start = std::chrono::steady_clock::now();
    const bool locked = std::async(std::launch::async, [&mutex] { return mutex.Lock(60); }).get();
    EXPECT_FALSE(locked);
    // The bound lies 5 ms under the requested 60 ms, which leaves room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));
    EXPECT_EQ(mutex.GetCount(), 1);
    mutex.Unlock();
}

TEST(TMutex, WaitingLockGetsItWhenFreed)
{
    TMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    auto waiter = std::async(std::launch::async, [&mutex] {
        const bool locked = mutex.Lock();
        // Read while the mutex is still held, because after Unlock the owner number no longer has
        // to be this thread's.
        const int owner = mutex.GetOwner();
        mutex.Unlock();
        return locked && owner == GetCurrentThreadNumber();
    });
    // A timeout status means that the waiter has not finished, which holds however late its thread
    // starts, since this thread still has the mutex.
    EXPECT_EQ(waiter.wait_for(std::chrono::milliseconds(30)), std::future_status::timeout);
    mutex.Unlock();
    EXPECT_TRUE(waiter.get());
}

TEST(TMutex, UnlockByOtherThreadChangesNothing)
{
    TMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    std::async(std::launch::async, [&mutex] { mutex.Unlock(); }).get();
    EXPECT_EQ(mutex.GetCount(), 1);
    EXPECT_TRUE(mutex.IsHeldByCurrentThread());
    mutex.Unlock();
    mutex.Unlock(); // not held any more: ignored
    EXPECT_EQ(mutex.GetCount(), 0);
}

TEST(TMutex, ScopedLocksKeepCountersConsistent)
{
    TMutex mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i)
            {
                TMutexLock lock(mutex);
                TMutexLock again(mutex);
                // A plain long with no atomics: the mutex alone keeps the 4 * 5000 increments from
                // being lost. Each one happens at lock level two, so both scope objects must
                // unwind.
                counter = counter + 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 20000);
    EXPECT_EQ(mutex.GetCount(), 0);
}

TEST(TMutexLock, TimedOutLockHoldsNothing)
{
    TMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    std::async(std::launch::async, [&mutex] {
        TMutexLock lock(mutex, 10);
        EXPECT_FALSE(lock.IsHeld());
    }).get();
    EXPECT_EQ(mutex.GetCount(), 1);
    mutex.Unlock();
}

TEST(TMutexLock, EarlyUnlockReleasesOnce)
{
    TMutex mutex;
    {
        TMutexLock outer(mutex);
        {
            TMutexLock inner(mutex);
            EXPECT_TRUE(inner.IsHeld());
            EXPECT_EQ(mutex.GetCount(), 2);
            // After this early release the destructor of inner must not unlock again, or it would
            // take away the level of outer and the next count would be 0.
            inner.Unlock();
            EXPECT_FALSE(inner.IsHeld());
            EXPECT_EQ(mutex.GetCount(), 1);
        }
        EXPECT_EQ(mutex.GetCount(), 1);
    }
    EXPECT_EQ(mutex.GetCount(), 0);
}

TEST(TMutexRelease, ReleasesAndRestoresEveryLevel)
{
    TMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());
    {
        // Gives up both levels at once and remembers the 2, so that its destructor can bring the
        // count back to exactly that.
        TMutexRelease release(mutex);
        EXPECT_EQ(release.GetCount(), 2);
        EXPECT_EQ(mutex.GetCount(), 0);
        EXPECT_TRUE(OtherThreadCanLock(mutex));
    }
    EXPECT_EQ(mutex.GetCount(), 2);
    EXPECT_TRUE(mutex.IsHeldByCurrentThread());
    EXPECT_FALSE(OtherThreadCanLock(mutex));
    mutex.Unlock();
    mutex.Unlock();
    EXPECT_TRUE(OtherThreadCanLock(mutex));
}

TEST(TMutexRelease, LeavesAnotherThreadsLockAlone)
{
    TMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    std::async(std::launch::async, [&mutex] {
        // This thread holds no level, so the saved count is 0 and the destructor has nothing to
        // take back.
        TMutexRelease release(mutex);
        EXPECT_EQ(release.GetCount(), 0);
    }).get();
    EXPECT_EQ(mutex.GetCount(), 1);
    EXPECT_TRUE(mutex.IsHeldByCurrentThread());
    mutex.Unlock();
}

TEST(TMutexRelease, WaitsToRetakeTheLock)
{
    TMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    std::promise<void> taken;
    std::thread other;
    {
        TMutexRelease release(mutex);
        other = std::thread([&] {
            mutex.Lock();
            taken.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            mutex.Unlock();
        });
        // Leaving the scope before the other thread has the mutex would let the destructor retake
        // it without waiting.
        taken.get_future().wait();
    }
    // The release object only returns once the other thread has let go.
    EXPECT_TRUE(mutex.IsHeldByCurrentThread());
    EXPECT_EQ(mutex.GetCount(), 1);
    // A std::thread that is destroyed while still joinable ends the program.
    other.join();
    mutex.Unlock();
}

} // namespace
} // namespace HV50
