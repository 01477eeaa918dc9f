#pragma once

#include <array>
#include <cstdint>

namespace HV50 {

// The engine's pseudo-random generator: the 32-bit Mersenne Twister MT19937 in its
// reference form. A generator is not locked; each belongs to one thread. A new generator
// is seeded with a fixed built-in key, so an unseeded one always gives the same sequence;
// tests fix a sequence the same way, through Seed or SeedByArray.
class TRandom {
public:
    static constexpr int kStateSize = 624;

    TRandom();

    // init_genrand: the state from one word.
    void Seed(std::uint32_t seed);
    // init_by_array: the state from count key words. An empty key (count 0 or no words)
    // counts as the single word 0.
    void SeedByArray(const std::uint32_t* words, int count);

    // genrand_int32: the next tempered 32-bit output.
    std::uint32_t Next();
    // A double in [0, 1) with 53 random bits, built from two outputs.
    double NextReal53();
    // The next output scaled to a float in [0, 1) by ToUnitFloat.
    float RandomFloat();

    // One output times 2.3283063671497593e-10, rounded to float. The factor sits just under
    // 2^-32, so that the largest output rounds down to 0.99999994 and never up to 1.0.
    static float ToUnitFloat(std::uint32_t output);

private:
    void Regenerate();

    std::array<std::uint32_t, kStateSize> m_state{};
    // The next word to use; kStateSize or more means the state must be regenerated first.
    std::int32_t m_index = kStateSize;
};

// An integer from lo to hi inclusive, every value equally likely when lo <= hi:
// lo + the integer part of NextReal53 x (hi - lo + 1), computed in double precision.
int RandomRange(TRandom& generator, int lo, int hi);

}  // namespace HV50
