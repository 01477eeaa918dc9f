#include "core/base/TKvSemaphore.h"

#include "core/base/TKvTLS.h"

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
    semaphore.Release();
    EXPECT_EQ(taker.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(TKvTLS, EachThreadSeesItsOwnValue)
{
    TKvTLS first;
    TKvTLS second;
    int mine = 1;
    int theirs = 2;
    EXPECT_EQ(first.Get(), nullptr);
    first.Set(&mine);
    EXPECT_EQ(first.Get(), &mine);
    EXPECT_EQ(second.Get(), nullptr);

    std::async(std::launch::async, [&] {
        EXPECT_EQ(first.Get(), nullptr);
        first.Set(&theirs);
        EXPECT_EQ(first.Get(), &theirs);
    }).get();
    EXPECT_EQ(first.Get(), &mine);
}

} // namespace
} // namespace HV50
