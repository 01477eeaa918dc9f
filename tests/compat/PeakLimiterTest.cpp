#include "compat/PeakLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace HV50
{
namespace
{

constexpr int kRate = 44100;

// Interleaved stereo frames of a sine of the amplitude, the right channel scaled by `right`.
std::vector<float> Sine(std::size_t frames, float amplitude, float right = 1.0f)
{
    std::vector<float> stereo(2 * frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const float value = amplitude * std::sin(2.0f * 3.14159265f * 441.0f * static_cast<float>(i) / kRate);
        stereo[2 * i] = value;
        stereo[2 * i + 1] = value * right;
    }
    return stereo;
}

float Peak(const std::vector<float>& stereo)
{
    float peak = 0.0f;
    for (const float sample : stereo)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

TEST(PeakLimiterTest, AMixUnderTheCeilingPassesUnchanged)
{
    PeakLimiter limiter(kRate);
    const std::vector<float> quiet = Sine(kRate, 20000.0f);
    std::vector<float> limited = quiet;
    limiter.Apply(limited.data(), kRate);
    EXPECT_EQ(limited, quiet);
    EXPECT_EQ(limiter.GetGain(), 1.0f);
}

TEST(PeakLimiterTest, AnOverloadNeverPassesTheCeilingAndTheGainComesBackAfterIt)
{
    PeakLimiter limiter(kRate);
    // Three voices at full scale summed: three times what 16 bits hold.
    std::vector<float> loud = Sine(kRate / 2, 3.0f * 32767.0f);
    limiter.Apply(loud.data(), kRate / 2);
    EXPECT_NEAR(Peak(loud), PeakLimiter::kCeiling, 0.01f) << "held at the ceiling";
    EXPECT_LT(limiter.GetGain(), 0.4f);

    // After a second of quiet the gain is back within 0.1 dB of unity.
    std::vector<float> quiet = Sine(kRate, 10000.0f);
    limiter.Apply(quiet.data(), kRate);
    EXPECT_GT(limiter.GetGain(), 0.99f);
    EXPECT_NEAR(Peak(std::vector<float>(quiet.end() - 2000, quiet.end())), 10000.0f, 100.0f);
}

TEST(PeakLimiterTest, BothChannelsAreTurnedDownAlikeSoThePictureStays)
{
    PeakLimiter limiter(kRate);
    std::vector<float> stereo = Sine(4410, 60000.0f, 0.25f);
    limiter.Apply(stereo.data(), 4410);
    for (std::size_t i = 0; i < 4410; ++i)
    {
        ASSERT_LE(std::fabs(stereo[2 * i]), PeakLimiter::kCeiling + 0.01f) << i;
        ASSERT_NEAR(stereo[2 * i + 1], stereo[2 * i] * 0.25f, 0.01f) << i;
    }
}

} // namespace
} // namespace HV50
