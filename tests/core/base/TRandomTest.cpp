/*
 * Checks a 32-bit Mersenne Twister against fixed sequences and std::mt19937, then the floats and
 * integer ranges derived from its outputs. Copying a generator copies its state, so a twin replays
 * the raw draws from which a derived value is recomputed. The generators start from a fixed state,
 * which makes even the statistical checks repeatable.
 */
#include "core/base/TRandom.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace HV50 {
namespace {

// Takes the generator by reference, so it moves on by count outputs and the next call continues
// from there.
std::vector<std::uint32_t> Draw(TRandom& generator, int count) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(generator.Next());
    }
    return out;
}

TEST(Random, ReferenceSequences) {
    const std::uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
    TRandom keyed;
    keyed.SeedByArray(key, 4);
    EXPECT_EQ(Draw(keyed, 5), (std::vector<std::uint32_t>{1067595299u, 955945823u, 477289528u, 4107218783u,
                                                           4228976476u}));

    TRandom unseeded;
    EXPECT_EQ(Draw(unseeded, 3), (std::vector<std::uint32_t>{3734551226u, 2527198112u, 2434004870u}));

    // Re-seeding starts the sequence over.
    keyed.SeedByArray(key, 4);
    EXPECT_EQ(keyed.Next(), 1067595299u);
}

TEST(Random, SingleWordSeedMatchesTheStandardEngine) {
    for (std::uint32_t seed : {0u, 1u, 5489u, 0xFFFFFFFFu}) {
        TRandom generator;
        generator.Seed(seed);
        // The standard engine keeps 624 words of state, so 2000 draws pass a block boundary three
        // times, after 624, 1248 and 1872 outputs.
        std::mt19937 standard(seed);
        // Several regenerations of the state.
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(generator.Next(), standard()) << "seed " << seed << " draw " << i;
        }
    }
    // The standard's own check value: the 10000th output for the seed 5489.
    TRandom generator;
    generator.Seed(5489u);
    std::uint32_t last = 0;
    for (int i = 0; i < 10000; ++i) {
        last = generator.Next();
    }
    EXPECT_EQ(last, 4123659995u);
}

TEST(Random, EmptyKeyActsAsTheWordZero) {
    const std::uint32_t zero[] = {0};
    TRandom expected;
    expected.SeedByArray(zero, 1);
    const std::vector<std::uint32_t> reference = Draw(expected, 3);
    for (int count : {0, -1}) {
        TRandom generator;
        // With a count of 0 or -1 the null key must not be read.
        generator.SeedByArray(nullptr, count);
        EXPECT_EQ(Draw(generator, 3), reference);
    }
}

TEST(Random, Real53UsesTwoOutputsInOrder) {
    TRandom generator;
    TRandom twin = generator;
    // The first output gives the upper 27 bits and the second the lower 26. Since 67108864 is 2^26
    // and 9007199254740992 is 2^53, the quotient stays below 1; drawing them in the other order
    // would change it.
    const std::uint32_t a = twin.Next() >> 5;
    const std::uint32_t b = twin.Next() >> 6;
    EXPECT_EQ(generator.NextReal53(), (a * 67108864.0 + b) / 9007199254740992.0);
    EXPECT_EQ(generator.Next(), twin.Next());
}

TEST(Random, UnitFloatStaysBelowOne) {
    // A float has 24 significant bits, so 0xFFFFFFFF / 2^32 would round up to 1.0. The expected
    // 0.99999994 is the largest float below 1.
    const struct {
        std::uint32_t output;
        float expected;
    } cases[] = {
        {0u, 0.0f},
        {0x80000000u, 0.5f},
        {0xFFFFFF00u, 0.99999994f},
        {0xFFFFFFFFu, 0.99999994f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TRandom::ToUnitFloat(c.output), c.expected) << c.output;
    }
    EXPECT_LT(TRandom::ToUnitFloat(0xFFFFFFFFu), 1.0f);

    TRandom generator;
    TRandom twin = generator;
    EXPECT_EQ(generator.RandomFloat(), TRandom::ToUnitFloat(twin.Next()));
}

TEST(Random, RangeCoversItsBoundsEvenly) {
    TRandom generator;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(RandomRange(generator, 5, 5), 5);
    }

    std::map<int, int> counts;
    for (int i = 0; i < 10000; ++i) {
        ++counts[RandomRange(generator, 0, 1)];
    }
    ASSERT_EQ(counts.size(), 2u);
    // The standard deviation here is 50, so the tolerance is five of them.
    EXPECT_NEAR(counts[0], 5000, 250);

    counts.clear();
    for (int i = 0; i < 7000; ++i) {
        ++counts[RandomRange(generator, -3, 3)];
    }
    ASSERT_EQ(counts.size(), 7u);
    // The map is sorted by key, so its first and last entries are the smallest and largest values
    // drawn.
    EXPECT_EQ(counts.begin()->first, -3);
    EXPECT_EQ(counts.rbegin()->first, 3);
    for (const auto& [value, count] : counts) {
        EXPECT_NEAR(count, 1000, 150) << value;
    }

    // The widest range neither overflows nor leaves its bounds.
    bool sawNegative = false;
    bool sawPositive = false;
    for (int i = 0; i < 100; ++i) {
        // This range holds 2^32 values, a count that does not fit in 32 bits.
        const int value = RandomRange(generator, INT_MIN, INT_MAX);
        sawNegative |= value < 0;
        sawPositive |= value > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

}  // namespace
}  // namespace HV50
