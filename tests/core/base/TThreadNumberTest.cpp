#include "core/base/TThreadNumber.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace HV50
{
namespace
{

// The main thread asks first: it builds strings (which record their thread) before any test
// starts a thread.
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

    // Threads of earlier tests in the same process took numbers too, so the new ones need not
    // start right after this thread's: they are distinct, later than it, and stable per thread.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_GT(numbers.front(), main);
    EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
    EXPECT_EQ(GetCurrentThreadNumber(), main);
}

} // namespace
} // namespace HV50
