/*
 * Drives single TSoundInstanceData objects through playing, refilling, pausing, fading and
 * stopping, and compares what the device mixes with samples the test made itself. The sources hold
 * their samples in memory, so the expected frames are known exactly. Refill has to be called again
 * and again while Mix runs the output, which is why most tests pass it as the callback. Fades
 * depend on AdvanceTime and on a later SetVolume instead.
 */
#include "core/sound/TSoundInstanceData.h"

#include "core/sound/TSoundManagerData.h"
#include "tests/core/sound/SoundTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace HV50
{
namespace
{

// A frame is 4 bytes: two channels of 16 bits. The ring is two such halves, refilled in turn.
constexpr std::size_t kHalfFrames = TSoundInstanceData::kHalfBytes / 4; // 44.1 kHz stereo
constexpr std::size_t kRingFrames = 2 * kHalfFrames;
// 10 ms at 44.1 kHz, the step by which the first test counts its mixed frames.
constexpr std::size_t kStepFrames = 441;

class TSoundInstanceDataTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        m_device.emplace();
        ASSERT_NE(TSoundManagerData::GetDirectSound(), nullptr);
    }
    void TearDown() override
    {
        // The device goes before the base fixture is torn down, the reverse of the order in SetUp.
        m_device.reset();
        SoundTest::TearDown();
    }

    static std::unique_ptr<TSoundInstanceData> MakeData(std::vector<std::int16_t> samples, bool looping)
    {
        return std::make_unique<TSoundInstanceData>(
            std::make_shared<TPcmSource>(std::move(samples), 2, 44100), looping);
    }

    std::optional<TSoundManagerData> m_device;
};

TEST_F(TSoundInstanceDataTest, HalvesRefillInOrderThenSilenceUntilPlaybackEntersTheSilentHalf)
{
    // A quarter of a half past the first half: the second half ends in silence, the first half
    // is then refilled silent, and playback ends when it wraps into it.
    constexpr std::size_t kFrames = kHalfFrames + kHalfFrames / 4;
    const std::vector<std::int16_t> sound = NumberedFrames(kFrames);
    const auto data = MakeData(sound, false);
    data->Play(true, 0);
    data->Refill();

    std::size_t mixed = 0;
    std::size_t doneAt = 0;
    const std::vector<std::int16_t> output = Mix(2 * kRingFrames,
                                                 [&]
                                                 {
                                                     // Counted before the IsDone check, so doneAt is the
                                                     // number of frames mixed when the end was first
                                                     // noticed. The check comes once per step, hence the
                                                     // window of one step after kRingFrames below.
                                                     mixed += kStepFrames;
                                                     data->Refill();
                                                     if (doneAt == 0 && data->IsDone())
                                                     {
                                                         doneAt = mixed;
                                                     }
                                                 });

    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), output.begin()));
    EXPECT_EQ(Peak(output, sound.size()), 0) << "silence after the end, and no stale half replayed";
    EXPECT_GE(doneAt, kRingFrames);
    EXPECT_LT(doneAt, kRingFrames + kStepFrames);
}

TEST_F(TSoundInstanceDataTest, LoopingSoundShorterThanAHalfPlaysBackToBack)
{
    constexpr std::size_t kFrames = 1000;
    const auto data = MakeData(NumberedFrames(kFrames), true);
    data->Play(true, 0);
    data->Refill();
    const std::vector<std::int16_t> output = Mix(3 * kHalfFrames, [&] { data->Refill(); });

    const std::vector<std::int16_t> once = NumberedFrames(kFrames);
    // The stride is no multiple of 1000, so the checks land at changing places in the sound: frame
    // 7919 must equal frame 919 of a single pass. The index 2 * frame picks the first channel of
    // the frame.
    for (std::size_t frame = 0; frame < 3 * kHalfFrames; frame += 7919)
    {
        ASSERT_EQ(output[2 * frame], once[2 * (frame % kFrames)]) << "frame " << frame;
    }
    EXPECT_FALSE(data->IsDone());
}

TEST_F(TSoundInstanceDataTest, StartsAtTheBeginningWhetherResumedBeforeOrAfterItsFirstStart)
{
    // An instance made while sound is muted is resumed without ever having played; one muted
    // right after it started is paused before its first refill. Both must begin with frame 1.
    constexpr std::size_t kFrames = 20000;
    const std::vector<std::int16_t> sound = NumberedFrames(kFrames);
    for (const bool playedFirst : {false, true})
    {
        SCOPED_TRACE(playedFirst ? "played, paused, resumed" : "resumed without a play");
        const auto data = MakeData(sound, false);
        if (playedFirst)
        {
            data->Play(true, 0);
            data->SetPaused(true, 0);
        }
        // Without an earlier Play this call alone has to start the sound.
        data->SetPaused(false, 0);
        data->Refill();
        const std::vector<std::int16_t> output = Mix(kFrames, [&] { data->Refill(); });
        EXPECT_TRUE(std::equal(sound.begin(), sound.end(), output.begin()));
    }
}

TEST_F(TSoundInstanceDataTest, VolumeSetsTheMixedLevel)
{
    struct Case
    {
        float gain;
        int hundredthsOfDb; // the device volume the gain maps to
    };
    // Between 0 and 1 a gain g maps to (g - 1) * 5000, so 0.25 gives -3750. Gains above 1 count as
    // 1, and gains of 0 or less give silence.
    const Case cases[] = {
        {1.0f, 0}, {0.5f, -2500}, {0.25f, -3750}, {0.0f, -10000}, {2.0f, 0}, {-1.0f, -10000},
    };
    constexpr double kAmplitude = 16000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gain);
        const auto data = MakeData(SineFrames(kHalfFrames, kAmplitude), false);
        data->SetVolume(c.gain);
        data->Play(true, 0);
        data->Refill();
        // Hundredths of a decibel become a factor by 10^(v / 2000): -2500 gives 10^-1.25, about
        // 0.056, so a peak of 16000 drops to about 900. -10000 is taken as exact silence.
        const double level = c.hundredthsOfDb == -10000 ? 0 : std::pow(10.0, c.hundredthsOfDb / 2000.0);
        EXPECT_NEAR(Peak(Mix(1000, [] {})), kAmplitude * level, 1.0);
    }
}

TEST_F(TSoundInstanceDataTest, FadesMoveWithTheVolumeUpdatesAndStopAtTheEnd)
{
    constexpr double kAmplitude = 16000;
    const auto data = MakeData(SineFrames(kHalfFrames, kAmplitude), true);
    data->Play(true, 1.0f); // fade in over one second
    data->Refill();
    EXPECT_EQ(Peak(Mix(1000, [] {})), 0);

    AdvanceTime(500);
    // Passing time does not move the level by itself; the volume update does. After 500 of 1000 ms
    // the gain is 0.5, which is -2500 on the device.
    data->SetVolume(1.0f);
    EXPECT_NEAR(Peak(Mix(1000, [] {})), kAmplitude * std::pow(10.0, -2500 / 2000.0), 1.0);

    data->Stop(0.5f); // fade out, then stop
    // One millisecond past the 500 ms fade, so the next volume update finds it finished and stops
    // the looping sound.
    AdvanceTime(501);
    data->SetVolume(1.0f);
    EXPECT_TRUE(data->IsDone());
    EXPECT_EQ(Peak(Mix(1000, [] {})), 0);
}

TEST_F(TSoundInstanceDataTest, StopEndsAtOnceWithOrWithoutADevice)
{
    // The order matters: the device is destroyed in the second round and not made again.
    for (const bool withDevice : {true, false})
    {
        SCOPED_TRACE(withDevice ? "with a device" : "without a device");
        if (!withDevice)
        {
            m_device.reset();
        }
        const auto data = MakeData(SineFrames(kHalfFrames, 16000), true);
        data->Play(true, 0);
        data->Refill();
        // The sound loops, so only Stop can end it, also when no device is there to play it.
        EXPECT_FALSE(data->IsDone());
        data->Stop(0);
        EXPECT_TRUE(data->IsDone());
    }
}

} // namespace
} // namespace HV50
