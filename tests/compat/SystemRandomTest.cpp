#include "compat/SystemRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace HV50
{
namespace
{

// Large enough that getrandom may deliver it in more than one piece.
constexpr std::size_t kLargeRequest = 70000;

TEST(SystemRandom, FillsWholeBufferWithFreshBytes)
{
    std::vector<unsigned char> first(kLargeRequest, 0);
    std::vector<unsigned char> second(kLargeRequest, 0);
    ASSERT_TRUE(FillSystemRandom(first.data(), first.size()));
    ASSERT_TRUE(FillSystemRandom(second.data(), second.size()));

    EXPECT_NE(first, second);
    // Every tail of 64 bytes staying zero would mean a short read was not continued.
    const auto tailIsZero = [](const std::vector<unsigned char>& bytes) {
        return std::all_of(bytes.end() - 64, bytes.end(), [](unsigned char b) { return b == 0; });
    };
    EXPECT_FALSE(tailIsZero(first));
    EXPECT_FALSE(tailIsZero(second));
}

TEST(SystemRandom, EmptyRequestSucceeds)
{
    EXPECT_TRUE(FillSystemRandom(nullptr, 0));
}

} // namespace
} // namespace HV50
