/*
 * Fills a 624-word state from a seed or key and hands it out as tempered 32-bit outputs, which the
 * float, double and integer range helpers build on. Both seeding paths leave m_index at the end of
 * the state, so the first Next call runs Regenerate before it reads a word. Each output moves
 * m_index on, so the order and number of calls decide the sequence.
 */
#include "core/base/TRandom.h"

#include <cmath>

namespace HV50 {
namespace {

constexpr int kShift = 397;
constexpr std::uint32_t kMatrix = 0x9908B0DFu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;

constexpr std::uint32_t kDefaultKey[] = {0xD4C4CF4Bu, 0x3E2019A7u, 0xE6489797u, 0x5746FCB5u};

}  // namespace

TRandom::TRandom() { SeedByArray(kDefaultKey, 4); }

void TRandom::Seed(std::uint32_t seed) {
    m_state[0] = seed;
    for (std::uint32_t i = 1; i < kStateSize; ++i) {
        const std::uint32_t previous = m_state[i - 1];
        m_state[i] = 1812433253u * (previous ^ (previous >> 30)) + i;
    }
    m_index = kStateSize;
}

void TRandom::SeedByArray(const std::uint32_t* words, int count) {
    static constexpr std::uint32_t kEmptyKey[] = {0};
    if (!words || count <= 0) {
        words = kEmptyKey;
        count = 1;
    }
    Seed(19650218u);
    std::uint32_t i = 1;
    std::uint32_t j = 0;
    const auto keyLength = static_cast<std::uint32_t>(count);
    // Runs for the longer of key and state, so every key word is mixed in and every state word is
    // touched; a shorter key is reused from its start.
    for (std::uint32_t k = keyLength > kStateSize ? keyLength : kStateSize; k > 0; --k) {
        const std::uint32_t previous = m_state[i - 1];
        m_state[i] = (m_state[i] ^ ((previous ^ (previous >> 30)) * 1664525u)) + words[j] + j;
        ++i;
        ++j;
        if (i >= kStateSize) {
            // The next step reads word i - 1, which is word 0 after the wrap, so it must hold the
            // last mixed word.
            m_state[0] = m_state[kStateSize - 1];
            i = 1;
        }
        if (j >= keyLength) {
            j = 0;
        }
    }
    for (int k = kStateSize - 1; k > 0; --k) {
        const std::uint32_t previous = m_state[i - 1];
        m_state[i] = (m_state[i] ^ ((previous ^ (previous >> 30)) * 1566083941u)) - i;
        ++i;
        if (i >= kStateSize) {
            m_state[0] = m_state[kStateSize - 1];
            i = 1;
        }
    }
    // A non-zero state is guaranteed by the top bit of word 0.
    m_state[0] = 0x80000000u;
}

void TRandom::Regenerate() {
    // In place and in order, so words past the shift read already regenerated words, as
    // the reference does.
    for (int k = 0; k < kStateSize; ++k) {
        // Joins the top bit of this word to the low 31 bits of the next; the last word wraps round
        // to word 0.
        const std::uint32_t y = (m_state[k] & kUpperMask) | (m_state[(k + 1) % kStateSize] & kLowerMask);
        m_state[k] = m_state[(k + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    }
    m_index = 0;
}

std::uint32_t TRandom::Next() {
    if (m_index >= kStateSize) {
        Regenerate();
    }
    std::uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

double TRandom::NextReal53() {
    // Keeps 27 bits of one output and 26 of the next; a is shifted up by 2^26 and the sum divided
    // by 2^53.
    const std::uint32_t a = Next() >> 5;
    const std::uint32_t b = Next() >> 6;
    return (a * 67108864.0 + b) / 9007199254740992.0;
}

float TRandom::RandomFloat() { return ToUnitFloat(Next()); }

float TRandom::ToUnitFloat(std::uint32_t output) { return static_cast<float>(output * 2.3283063671497593e-10); }

int RandomRange(TRandom& generator, int lo, int hi) {
    // Widened before subtracting, since hi - lo + 1 can overflow an int. With lo 1 and hi 6 the
    // span is 6, and a draw of 0.5 gives 1 + 3 = 4.
    const double span = static_cast<double>(hi) - static_cast<double>(lo) + 1.0;
    const auto offset = static_cast<std::int64_t>(std::trunc(generator.NextReal53() * span));
    return static_cast<int>(lo + offset);
}

}  // namespace HV50
