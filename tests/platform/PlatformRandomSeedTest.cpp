/*
 * Checks that a fixed key makes platform seeding repeatable and that an empty key ends this. The
 * expected numbers come from a generator seeded directly with the same key, so the platform path
 * must pass the key on unchanged. The fixed key outlives a single SeedPlatformRandom call, so the
 * order of the steps matters.
 */
#include "platform/PlatformRandomSeed.h"

#include "core/base/TRandom.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

std::vector<std::uint32_t> FirstOutputs(TRandom& random)
{
    std::vector<std::uint32_t> outputs;
    for (int i = 0; i < 8; ++i)
        outputs.push_back(random.Next());
    return outputs;
}

TEST(PlatformRandomSeedTest, AFixedKeyRepeatsTheSequenceAndAnEmptyOneGoesBackToFreshSeeds)
{
    const std::vector<std::uint32_t> key = {0x123, 0x234, 0x345, 0x456};
    TRandom expected;
    expected.SeedByArray(key.data(), static_cast<int>(key.size()));

    SetFixedPlatformSeed(key);
    TRandom first, second;
    SeedPlatformRandom(first);
    SeedPlatformRandom(second);
    // Drawing numbers moves the generator on, so its first eight are kept here for both
    // comparisons.
    const std::vector<std::uint32_t> sequence = FirstOutputs(first);
    EXPECT_EQ(sequence, FirstOutputs(expected));
    EXPECT_EQ(FirstOutputs(second), sequence);

    SetFixedPlatformSeed({});
    TRandom fresh, other;
    SeedPlatformRandom(fresh);
    SeedPlatformRandom(other);
    const std::vector<std::uint32_t> freshSequence = FirstOutputs(fresh);
    EXPECT_NE(freshSequence, sequence);
    EXPECT_NE(FirstOutputs(other), freshSequence);
}

} // namespace
} // namespace HV50
