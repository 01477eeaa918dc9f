/*
 * Checks that releases are counted and not merged: two made in advance let two acquires through,
 * and a third waits for another release.
 */
#include "core/base/TKvSemaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace HV50
{
namespace
{

TEST(TKvSemaphore, CountsReleases)
{
    TKvSemaphore semaphore;
    semaphore.Release();
    semaphore.Release();
    auto taker = std::async(std::launch::async, [&semaphore] {
        semaphore.Acquire();
        semaphore.Acquire();
        semaphore.Acquire(); // the third waits for a third release
    });
    EXPECT_EQ(taker.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // The future's destructor waits for its thread, so without this release the test would hang.
    semaphore.Release();
    EXPECT_EQ(taker.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

} // namespace
} // namespace HV50
