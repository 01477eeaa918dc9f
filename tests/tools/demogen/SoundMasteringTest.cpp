#include "tools/demogen/SoundMastering.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

constexpr int kSignalRate = 44100;
constexpr float kSignalCeiling = 0.89f;

double SignalRms(const std::vector<float>& samples)
{
    double sum = 0;
    for (const float sample : samples)
        sum += static_cast<double>(sample) * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

float SignalPeak(const std::vector<float>& samples)
{
    float peak = 0;
    for (const float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

double SignalDecibels(double level)
{
    return 20 * std::log10(level);
}

// A second of a 440 Hz sine, loops cleanly, with a click of the given size every `every`
// samples (none for 0).
std::vector<float> SineWithClicks(float level, float click, std::size_t every)
{
    std::vector<float> samples(kSignalRate);
    for (std::size_t n = 0; n < samples.size(); ++n)
        samples[n] =
            static_cast<float>(level * std::sin(2 * M_PI * 440.0 * static_cast<double>(n) / kSignalRate));
    for (std::size_t n = every / 2; every > 0 && n < samples.size(); n += every)
        samples[n] += click;
    return samples;
}

// The gain the mastering gave each sample, where the input is large enough to tell.
std::vector<double> MasteringGains(const std::vector<float>& before, const std::vector<float>& after)
{
    std::vector<double> gains;
    for (std::size_t n = 0; n < before.size(); ++n)
        gains.push_back(std::fabs(before[n]) > 0.01f ? after[n] / before[n] : std::nan(""));
    return gains;
}

TEST(SoundMastering, ASoundWithRoomIsOnlyTurnedUpToItsLoudness)
{
    const std::vector<float> quiet = SineWithClicks(0.1f, 0, 0);
    std::vector<float> mastered = quiet;
    MasterSound(mastered, 1, kSignalRate, 0.3f, kSignalCeiling, Playback::Looped);
    EXPECT_NEAR(SignalDecibels(SignalRms(mastered)), SignalDecibels(0.3), 0.01);
    const double expected = 0.3 / SignalRms(quiet);
    for (const double gain : MasteringGains(quiet, mastered))
        if (!std::isnan(gain))
        {
            ASSERT_NEAR(gain, expected, 1e-3) << "the same gain on every sample";
        }
}

// Peaks above the ceiling after the gain are held under it, the loudness is reached, and the gain
// moves smoothly (no step between neighbouring samples, so no wave is bent).
TEST(SoundMastering, PeaksAreHeldUnderTheCeilingWithASmoothGain)
{
    struct Case
    {
        float level, click;
        std::size_t every;
        float loudness;
    };
    const Case cases[] = {{0.1f, 0.8f, 4410, 0.3f}, {0.2f, 0.5f, 2205, 0.3f}, {0.3f, 0.6f, 8820, 0.45f}};
    for (const Case& test : cases)
        for (const Playback playback : {Playback::Looped, Playback::Once})
        {
            SCOPED_TRACE(test.every);
            SCOPED_TRACE(playback == Playback::Looped ? "looped" : "once");
            const std::vector<float> input = SineWithClicks(test.level, test.click, test.every);
            std::vector<float> mastered = input;
            MasterSound(mastered, 1, kSignalRate, test.loudness, kSignalCeiling, playback);
            EXPECT_LE(SignalPeak(mastered), kSignalCeiling);
            EXPECT_NEAR(SignalDecibels(SignalRms(mastered)), SignalDecibels(test.loudness), 0.1);
            const std::vector<double> gains = MasteringGains(input, mastered);
            double last = std::nan("");
            for (const double gain : gains)
            {
                if (std::isnan(gain))
                    continue;
                if (!std::isnan(last))
                {
                    ASSERT_LT(std::fabs(gain - last) / last, 0.05) << "a step in the gain";
                }
                last = gain;
            }
    }
}

TEST(SoundMastering, ASoundThatWouldBeSquashedTooHardStaysQuieter)
{
    // One loud click in a second of near silence: its loudness would take far more limiting.
    std::vector<float> sparse = SineWithClicks(0.001f, 0.9f, kSignalRate);
    const float inputPeak = SignalPeak(sparse);
    MasterSound(sparse, 1, kSignalRate, 0.5f, kSignalCeiling, Playback::Once);
    EXPECT_LE(SignalPeak(sparse), kSignalCeiling);
    EXPECT_LT(SignalDecibels(SignalRms(sparse)), SignalDecibels(0.5) - 10);
    // The quiet part is driven up by the ceiling's headroom and the most limiting, no more.
    EXPECT_NEAR(SignalDecibels(std::fabs(sparse[100] / SineWithClicks(0.001f, 0.9f, kSignalRate)[100])),
                SignalDecibels(kSignalCeiling / inputPeak) + kMostLimiting, 0.1);
}

TEST(SoundMastering, ChannelsShareTheGainAndALoopKeepsItAcrossItsJoin)
{
    // Loud on the left, quiet on the right, with a click just after the start of the loop.
    const std::vector<float> left = SineWithClicks(0.3f, 0.6f, 0);
    std::vector<float> stereo;
    for (std::size_t n = 0; n < left.size(); ++n)
    {
        stereo.push_back(left[n] + (n == 20 ? 0.6f : 0.0f));
        stereo.push_back(left[n] * 0.25f);
    }
    const std::vector<float> input = stereo;
    MasterSound(stereo, 2, kSignalRate, 0.5f, kSignalCeiling, Playback::Looped);
    EXPECT_LE(SignalPeak(stereo), kSignalCeiling);
    for (std::size_t n = 0; n + 1 < stereo.size(); n += 2)
        if (std::fabs(input[n + 1]) > 0.01f)
        {
            ASSERT_NEAR(stereo[n] / input[n], stereo[n + 1] / input[n + 1], 1e-3) << "frame " << n / 2;
        }
    // The last samples already turn down for the click at the loop's start.
    const std::vector<double> gains = MasteringGains(input, stereo);
    const auto lastGain = std::find_if(gains.rbegin(), gains.rend(), [](double g) { return !std::isnan(g); });
    const auto firstGain = std::find_if(gains.begin(), gains.end(), [](double g) { return !std::isnan(g); });
    EXPECT_NEAR(*lastGain, *firstGain, *firstGain * 0.05);
}

TEST(SoundMastering, TheSameSamplesGiveTheSameResult)
{
    for (const Playback playback : {Playback::Looped, Playback::Once})
    {
        std::vector<float> one = SineWithClicks(0.2f, 0.7f, 1000);
        std::vector<float> two = one;
        MasterSound(one, 1, kSignalRate, 0.4f, kSignalCeiling, playback);
        MasterSound(two, 1, kSignalRate, 0.4f, kSignalCeiling, playback);
        EXPECT_EQ(one, two);
    }
}

// Half a second of a quiet sine whose last 20 ms are nine times as loud. Played once, the limiting
// of the loud end leaves the start at the steady gain of the quiet middle; looped, the end runs
// into the start, which turns down with it so the join stays smooth.
TEST(SoundMastering, OnlyALoopTurnsItsStartDownForALoudEnd)
{
    std::vector<float> input(kSignalRate / 2);
    const std::size_t loudFrom = input.size() - kSignalRate / 50;
    for (std::size_t n = 0; n < input.size(); ++n)
        input[n] =
            static_cast<float>(0.1 * std::sin(2 * M_PI * 440.0 * static_cast<double>(n) / kSignalRate) *
                               (n >= loudFrom ? 9.0 : 1.0));
    // The mean gain over 10 ms from the sample on.
    const auto gainAt = [&input](const std::vector<float>& mastered, std::size_t from)
    {
        double in = 0, out = 0;
        for (std::size_t n = from; n < from + kSignalRate / 100; ++n)
        {
            in += std::fabs(input[n]);
            out += std::fabs(mastered[n]);
        }
        return out / in;
    };
    const std::size_t steady = kSignalRate / 5;
    struct Case
    {
        Playback playback;
        bool startTurnedDown;
    };
    for (const Case& test : {Case{Playback::Once, false}, Case{Playback::Looped, true}})
    {
        SCOPED_TRACE(test.playback == Playback::Looped ? "looped" : "once");
        std::vector<float> mastered = input;
        MasterSound(mastered, 1, kSignalRate, 0.2f, kSignalCeiling, test.playback);
        EXPECT_LE(SignalPeak(mastered), kSignalCeiling);
        const double startToSteady = SignalDecibels(gainAt(mastered, 0) / gainAt(mastered, steady));
        if (test.startTurnedDown)
            EXPECT_LT(startToSteady, -3.0);
        else
            EXPECT_NEAR(startToSteady, 0.0, 0.1);
        // The loud end is limited either way.
        EXPECT_LT(gainAt(mastered, loudFrom + kSignalRate / 200), gainAt(mastered, steady) / 2);
    }
}

} // namespace
} // namespace HV50
