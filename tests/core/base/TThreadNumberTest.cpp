#include "core/base/TThreadNumber.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace HV50
{
namespace
{

// Each test runs in its own process, so this thread is the first to ask.
TEST(TThreadNumberTest, MainThreadIsZeroAndKeepsItsNumber)
{
    EXPECT_EQ(InitThreadNumber(), 0);
    EXPECT_EQ(GetCurrentThreadNumber(), 0);
    EXPECT_EQ(InitThreadNumber(), 0);
}

TEST(TThreadNumberTest, EveryThreadGetsItsOwnNumberOnFirstAsking)
{
    const int main = GetCurrentThreadNumber();
    constexpr int kThreads = 8;
    std::vector<int> numbers(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&numbers, t]
            {
                // Half the threads start through the engine's call, half just ask.
                const int number = (t % 2) ? InitThreadNumber() : GetCurrentThreadNumber();
                numbers[static_cast<size_t>(t)] = GetCurrentThreadNumber() == number ? number : -2;
            });
    }
    for (auto& thread : threads)
        thread.join();

    numbers.push_back(main);
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i <= kThreads; ++i)
        EXPECT_EQ(numbers[static_cast<size_t>(i)], i);
}

} // namespace
} // namespace HV50
