/*
 * Checks the sound device's mixing by pulling output frames by hand instead of letting a sound
 * card do it. A test makes a device and one or more ring buffers, writes 16-bit samples, starts
 * looping play and compares what Mix returns, or where the play cursor stands. Output is
 * interleaved stereo at 44100 Hz, so a frame is two samples, while cursors count bytes of the
 * source. Each case gets a fresh device, so no voice or limiter state carries over.
 */
#include "compat/DSoundDevice.h"
#include "tests/compat/MixerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Inside the helpers' namespace, so that they need no using-directive, which would reach the
// next files of a unity batch.
namespace HV50::MixerTestSupport
{
namespace
{

std::vector<std::int16_t> Constant(std::size_t samples, std::int16_t value)
{
    return std::vector<std::int16_t>(samples, value);
}

// Distinct, non-repeating-looking samples so that any reordering shows; all under the limiter's
// ceiling, so that they pass unchanged.
std::vector<std::int16_t> Pattern(std::size_t samples)
{
    std::vector<std::int16_t> pattern(samples);
    for (std::size_t i = 0; i < samples; ++i)
    {
        pattern[i] = static_cast<std::int16_t>(static_cast<int>((i * 7919) % 58001) - 29000);
    }
    return pattern;
}

// Streams `source` through the ring with the two-half refill rule (write the half the cursor
// has left; nothing while the cursor sits on the middle), mixing 30 ms steps by hand.
std::vector<std::int16_t> StreamThroughRing(DSoundDevice& device, DSoundBuffer& buffer,
                                            const std::vector<std::int16_t>& source, std::size_t outputFrames)
{
    constexpr std::size_t kHalfSamples = kHalfBytes / 2;
    std::size_t read = 0;
    auto nextHalf = [&] {
        std::vector<std::int16_t> half(kHalfSamples, 0);
        const std::size_t count = std::min(kHalfSamples, source.size() - read);
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(read), count, half.begin());
        read += count;
        return half;
    };
    WriteSamples(buffer, 0, nextHalf());
    int lastFilled = 1;
    EXPECT_EQ(buffer.Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    std::vector<std::int16_t> output;
    while (output.size() < outputFrames * 2)
    {
        // 1323 frames are 30 ms at 44100 Hz. A step must stay well below half the ring, or the
        // cursor could pass a half before it is refilled.
        const std::vector<std::int16_t> step = Mix(device, 1323);
        output.insert(output.end(), step.begin(), step.end());
        std::uint32_t play = 0;
        std::uint32_t write = 0;
        buffer.GetCurrentPosition(&play, &write);
        int chosen = 0;
        if (write < kHalfBytes)
        {
            chosen = 2;
        }
        else if (play > kHalfBytes)
        {
            chosen = 1;
        }
        if (chosen != 0 && chosen != lastFilled)
        {
            WriteSamples(buffer, chosen == 1 ? 0 : kHalfBytes, nextHalf());
            lastFilled = chosen;
        }
    }
    output.resize(outputFrames * 2);
    return output;
}

TEST(MixerTest, RingHalvesPlayInOrderThenSilenceAfterTheEnd)
{
    DevicePtr device = CreateHandSteppedDevice();
    BufferPtr buffer = CreateStream(*device, 2, 44100);
    // Two and a half halves of stereo: the second refill of the first half ends mid-way.
    const std::vector<std::int16_t> source = Pattern(kHalfBytes / 2 * 5 / 2);
    const std::size_t sourceFrames = source.size() / 2;
    // One half of stereo in frames, at 4 bytes each. Source and silence make three and a half
    // halves, so the check also reaches the fourth write, which is all zeros.
    const std::size_t silenceFrames = kHalfBytes / 4;

    const std::vector<std::int16_t> output =
        StreamThroughRing(*device, *buffer, source, sourceFrames + silenceFrames);

    const auto mismatch = std::mismatch(source.begin(), source.end(), output.begin());
    EXPECT_EQ(mismatch.first, source.end()) << "first difference at sample " << (mismatch.first - source.begin());
    EXPECT_TRUE(std::all_of(output.begin() + static_cast<std::ptrdiff_t>(source.size()), output.end(),
                            [](std::int16_t sample) { return sample == 0; }));
}

// The cursor is in bytes and stands on whole frames: 4410 output frames at a quarter of the rate
// are 1102.5 source frames, so it reads 1102 * 4 = 4408.
TEST(MixerTest, PlayCursorAdvancesAtTheSourceRate)
{
    struct Case
    {
        int channels;
        int sampleRate;
        std::size_t outputFrames;
        std::uint32_t cursor;
    };
    const Case cases[] = {
        {2, 44100, 1000, 4000},
        {1, 22050, 44100, 44100},  // half a second of mono: 22050 frames of 2 bytes
        {2, 11025, 4410, 4408},    // 1102.5 frames, on frame 1102
        {1, 48000, 44100, 96000},  // exact after a whole second, no drift
        {2, 22050, 2 * 131072, 0}, // 131072 frames: the whole ring, back at its start
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.sampleRate << " Hz");
        DevicePtr device = CreateHandSteppedDevice();
        BufferPtr buffer = CreateStream(*device, c.channels, c.sampleRate);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        // In uneven steps, to show that the cursor carries its fraction between calls.
        Mix(*device, c.outputFrames / 3);
        // In the last case the first call ends on source frame 43690.5. Losing that half would
        // leave the cursor one frame short of the wrap, not at 0.
        Mix(*device, c.outputFrames - c.outputFrames / 3);
        EXPECT_EQ(PlayCursor(*buffer), c.cursor);
    }
}

// Each source step spans two output frames, so 1000 and 3000 give 1000, 2000, 3000. The last frame
// lies between the written 0 and the next ring sample, so it also needs the unwritten part to be
// silent.
TEST(MixerTest, MonoAtHalfRateIsInterpolatedOntoBothChannels)
{
    DevicePtr device = CreateHandSteppedDevice();
    BufferPtr buffer = CreateStream(*device, 1, 22050);
    WriteSamples(*buffer, 0, {1000, 3000, -1000, 0});
    buffer->Play(0, 0, DSBPLAY_LOOPING);

    const std::vector<std::int16_t> output = Mix(*device, 8);

    const std::vector<std::int16_t> expected = {1000, 1000, 2000, 2000, 3000, 3000, 1000, 1000,
                                                -1000, -1000, -500, -500, 0, 0, 0, 0};
    EXPECT_EQ(output, expected);
}

// The gain is 10 to the power of volume / 2000: -600 gives about 0.501, so 20000 comes out near
// 10020. The tolerance of 20 covers the rounded gains in the table.
TEST(MixerTest, VolumeIsHundredthsOfADecibel)
{
    struct Case
    {
        std::int32_t volume;
        double gain;
    };
    const Case cases[] = {
        {DSBVOLUME_MIN, 0.0}, {DSBVOLUME_MAX, 1.0}, {-600, 0.501}, {-2000, 0.1},
        {-20000, 0.0},  // clamped to the minimum
        {500, 1.0},     // clamped to the maximum
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.volume);
        DevicePtr device = CreateHandSteppedDevice();
        BufferPtr buffer = CreateStream(*device, 2, 44100);
        WriteSamples(*buffer, 0, Constant(200, 20000));
        ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        const std::vector<std::int16_t> output = Mix(*device, 100);
        for (std::int16_t sample : output)
        {
            ASSERT_NEAR(sample, 20000 * c.gain, 20.0);
        }
    }
}

// The second voice is mono at half rate, so the sum also goes through resampling and spreading to
// both channels. 30000 + 30000 does not fit 16 bits, and the output must sit at the ceiling from
// the very first sample.
TEST(MixerTest, VoicesAreSummedAndAnOverloadIsHeldAtTheLimitersCeiling)
{
    struct Case
    {
        std::int16_t first;
        std::int16_t second;
        std::int16_t mixed;
    };
    constexpr auto kCeiling = static_cast<std::int16_t>(PeakLimiter::kCeiling);
    const Case cases[] = {
        {1000, 2000, 3000},
        {30000, 30000, kCeiling},
        {-30000, -30000, -kCeiling},
        {30000, -30000, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << " + " << c.second);
        DevicePtr device = CreateHandSteppedDevice();
        BufferPtr first = CreateStream(*device, 2, 44100);
        BufferPtr second = CreateStream(*device, 1, 22050);
        WriteSamples(*first, 0, Constant(64, c.first));
        WriteSamples(*second, 0, Constant(64, c.second));
        first->Play(0, 0, DSBPLAY_LOOPING);
        second->Play(0, 0, DSBPLAY_LOOPING);
        EXPECT_EQ(Mix(*device, 16), Constant(32, c.mixed));
    }
}

// 1000 stereo frames put the cursor at byte 4000. The 500 frames mixed while stopped must be
// silent and leave it there, so play resumes at sample 2000 of the pattern.
TEST(MixerTest, StopKeepsTheCursorAndPlayResumesFromIt)
{
    DevicePtr device = CreateHandSteppedDevice();
    BufferPtr buffer = CreateStream(*device, 2, 44100);
    const std::vector<std::int16_t> pattern = Pattern(4000);
    WriteSamples(*buffer, 0, pattern);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    Mix(*device, 1000);

    ASSERT_EQ(buffer->Stop(), DS_OK);
    // Starts non-zero so that the check proves GetStatus wrote the 0.
    std::uint32_t status = 1;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(Mix(*device, 500), Constant(1000, 0));
    EXPECT_EQ(PlayCursor(*buffer), 4000u);

    buffer->Play(0, 0, DSBPLAY_LOOPING);
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    const std::vector<std::int16_t> resumed = Mix(*device, 2);
    EXPECT_EQ(resumed, std::vector<std::int16_t>(pattern.begin() + 2000, pattern.begin() + 2004));
}

TEST(MixerTest, ReleasedBufferIsNoLongerMixed)
{
    DevicePtr device = CreateHandSteppedDevice();
    BufferPtr loud = CreateStream(*device, 2, 44100);
    WriteSamples(*loud, 0, Constant(64, 12345));
    loud->Play(0, 0, DSBPLAY_LOOPING);
    ASSERT_EQ(Mix(*device, 4), Constant(8, 12345));

    loud.reset();

    // The ring held 32 frames of sound and only 4 were played, so silence here comes from the
    // release and not from reaching the end of the data.
    EXPECT_EQ(Mix(*device, 4), Constant(8, 0));
}

} // namespace
} // namespace HV50::MixerTestSupport
