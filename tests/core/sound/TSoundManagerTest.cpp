/*
 * Tests the sound manager together with real sounds, instances and mixed output. The tests take
 * over the work of the manager's thread and main loop: Poll fills the playing instances, Update
 * delivers end notices, and AdvanceTime moves the clock that those notices wait for. Mixing output
 * and advancing the clock are separate, so a test can let a sound be heard without its time
 * passing, or the other way round. Use counts show whether the manager still holds an instance.
 */
#include "core/sound/TSoundManager.h"
#include "core/base/Log.h"

#include "core/sound/TSoundInstance.h"
#include "tests/core/sound/SoundTestSupport.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

constexpr std::size_t kSecond = 44100; // output frames

// The mixed level of a gain relative to full level: the device maps a gain g to
// (g - 1) * 5000 hundredths of a decibel, and 0 to silence.
double RelativeLevel(float gain)
{
    // A gain of 0.5 gives -2500 hundredths, a factor of about 0.056. Zero needs its own case,
    // since the formula would still leave 10^-2.5, about 0.003.
    return gain == 0 ? 0 : std::pow(10.0, (gain - 1) * 5000 / 2000.0);
}

// Ending the manager wakes its sound thread instead of waiting out the interval, whether the
// thread is in its wait yet or not. The interval is an hour here: a manager that waited it out
// would hold the test until the test's time-out fails it.
TEST_F(SoundManagerTest, DestroyingTheManagerDoesNotWaitForTheNextPoll)
{
    // The fixture's own manager has to go first, so that GetInstance can be null after each round.
    m_manager.reset();
    for (int round = 0; round < 4; ++round)
    {
        m_manager = std::make_unique<TSoundManager>(std::chrono::hours(1));
        m_manager.reset();
        EXPECT_EQ(TSoundManager::GetInstance(), nullptr);
    }
}

TEST_F(SoundManagerTest, MasterAndGroupVolumesSetThePlayingLevel)
{
    WriteTone("sounds/hum.ogg", 1.0);
    const std::shared_ptr<TSoundInstance> music = LoadedSound("sounds/hum?group=1")->CreateInstance(true, 0);
    ASSERT_TRUE(music);
    MixPolled(kSecond / 10);
    // The full level is measured, not taken from the tone's amplitude, because the sound has been
    // through an encoder. The levels below are compared relative to it.
    const int full = Peak(MixPolled(kSecond / 20));
    ASSERT_GT(full, 10000);

    struct Case
    {
        float master;
        float group0;
        float group1;
        float expected; // the gain of the group-1 instance
    };
    // Master and group volume multiply: 0.5 and 0.5 give 0.25. The fourth row lowers group 0 only
    // and must leave this instance at full level. The last two rows go to silence and back, so an
    // instance at volume 0 must keep playing.
    const Case cases[] = {
        {1.0f, 1.0f, 0.5f, 0.5f},  {0.5f, 1.0f, 1.0f, 0.5f}, {0.5f, 1.0f, 0.5f, 0.25f},
        {1.0f, 0.25f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.master << " " << c.group0 << " " << c.group1);
        m_manager->SetMasterVolume(c.master);
        m_manager->SetGroupVolume(0, c.group0);
        m_manager->SetGroupVolume(1, c.group1);
        EXPECT_FLOAT_EQ(m_manager->GetEffectiveVolume(1), c.expected);
        EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(1), c.expected);
        EXPECT_NEAR(Peak(MixPolled(kSecond / 20)), full * RelativeLevel(c.expected), full * 0.03 + 2);
    }

    // -1 names the master volume, also when a volume is stored under -1; a group without a
    // volume plays at the master volume.
    m_manager->SetMasterVolume(0.75f);
    m_manager->SetGroupVolume(-1, 0.5f);
    EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(-1), 0.75f);
    EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(7), 0.75f);
    EXPECT_FLOAT_EQ(m_manager->GetEffectiveVolume(7), 0.75f);
}

TEST_F(SoundManagerTest, MuteSilencesAndFreezesTheClockUntilUnmuted)
{
    WriteTone("sounds/hum.ogg", 1.0);
    const std::shared_ptr<TSoundInstance> instance = LoadedSound("sounds/hum")->CreateInstance(true, 0);
    ASSERT_TRUE(instance);
    EXPECT_GT(Peak(MixPolled(kSecond / 10)), 10000);

    m_manager->SetMute(true);
    // Read after muting, so both later comparisons start from the frozen value. The 1000 ms spent
    // muted must not count, while the 100 ms after unmuting must.
    const std::int32_t mutedAt = instance->GetClock()->GetTime();
    AdvanceTime(1000);
    EXPECT_EQ(Peak(MixPolled(kSecond / 10)), 0);
    EXPECT_EQ(instance->GetClock()->GetTime(), mutedAt);

    m_manager->SetMute(false);
    AdvanceTime(100);
    EXPECT_GT(Peak(MixPolled(kSecond / 10)), 10000);
    EXPECT_EQ(instance->GetClock()->GetTime(), mutedAt + 100);
    EXPECT_FALSE(instance->IsDonePlaying());
}

TEST_F(SoundManagerTest, SoundStartedWhileMutedBeginsAtItsStartWhenUnmuted)
{
    WriteTone("sounds/chime.ogg", 1.0);
    m_manager->SetMute(true);
    const std::shared_ptr<TSoundInstance> instance = LoadedSound("sounds/chime")->CreateInstance(false, 0);
    ASSERT_TRUE(instance);
    TCountingCallBack callBack;
    instance->SetCallBack(&callBack);

    EXPECT_EQ(Peak(MixPolled(kSecond)), 0);
    // Three times the length of the sound passes here. Neither the clock nor the end notice may
    // move, or the sound would be over before it was heard.
    AdvanceTime(3000);
    m_manager->Update();
    EXPECT_EQ(instance->GetClock()->GetTime(), 0);

    m_manager->SetMute(false);
    // Fills the instance before mixing, so that the tone is there from the first frames on.
    m_manager->Poll();
    const std::vector<std::int16_t> heard = MixPolled(kSecond);
    EXPECT_GT(Peak(heard, 0, 2 * kSecond / 100), 10000) << "the tone within its first 10 ms";
    // The notice follows the clock, not the mixed output: a whole second has been mixed, but at
    // 900 ms of 1000 it is still too early. The next 200 ms reach 1100 and release it.
    AdvanceTime(900);
    m_manager->Update();
    EXPECT_EQ(callBack.calls, 0) << "the end is announced only once it has been heard";
    AdvanceTime(200);
    m_manager->Update();
    EXPECT_EQ(callBack.calls, 1);
}

TEST_F(SoundManagerTest, StopGroupKillsAndDropsItsInstancesOnly)
{
    WriteTone("sounds/hum.ogg", 1.0);
    struct Case
    {
        int group;
        bool stopsEffect; // group 0
        bool stopsMusic;  // group 1
    };
    // A group number stops that group alone, -1 stops every group, and 5 has no instances, so
    // nothing changes.
    const Case cases[] = {{1, false, true}, {0, true, false}, {-1, true, true}, {5, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.group);
        const std::shared_ptr<TSoundInstance> effect = LoadedSound("sounds/hum")->CreateInstance(true, 0);
        const std::shared_ptr<TSoundInstance> music =
            LoadedSound("sounds/hum?group=1")->CreateInstance(true, 0);
        ASSERT_TRUE(effect && music);
        MixPolled(kSecond / 100);
        m_manager->StopGroup(c.group);
        EXPECT_EQ(effect->IsDonePlaying(), c.stopsEffect);
        EXPECT_EQ(music->IsDonePlaying(), c.stopsMusic);
        // The manager holds a playing instance; a stopped one is the caller's alone.
        EXPECT_EQ(effect.use_count(), c.stopsEffect ? 1 : 2);
        EXPECT_EQ(music.use_count(), c.stopsMusic ? 1 : 2);
        // Ends whatever this row left playing, so that the next row starts in silence with no
        // instance held over.
        m_manager->StopGroup(-1);
        EXPECT_EQ(Peak(MixPolled(kSecond / 100)), 0);
    }
}

TEST_F(SoundManagerTest, EndNoticeReachesTheCallBackOnceOnTheMainThreadAfterTheSoundsLength)
{
    WriteTone("sounds/pop.ogg", 0.3);
    const std::shared_ptr<TSound> sound = LoadedSound("sounds/pop");
    // The end notice must arrive whether the callback was known when the last data was filled or
    // was set only afterwards.
    for (const bool setAfterTheLastFill : {false, true})
    {
        SCOPED_TRACE(setAfterTheLastFill ? "set after the last fill" : "set before the last fill");
        TCountingCallBack callBack;
        const std::shared_ptr<TSoundInstance> instance = sound->CreateInstance(false, 0);
        ASSERT_TRUE(instance);
        if (!setAfterTheLastFill)
        {
            instance->SetCallBack(&callBack);
        }
        m_manager->Poll(); // the first fill takes the whole sound
        if (setAfterTheLastFill)
        {
            instance->SetCallBack(&callBack);
        }

        // The sound lasts 300 ms: at 250 there is no notice yet, at 350 there is one. The second
        // Update in a row shows that it is not repeated.
        AdvanceTime(250);
        m_manager->Update();
        EXPECT_EQ(callBack.calls, 0);
        AdvanceTime(100);
        m_manager->Update();
        m_manager->Update();
        EXPECT_EQ(callBack.calls, 1);
        EXPECT_TRUE(callBack.lastPositionReached);
        EXPECT_EQ(callBack.lastThread, std::this_thread::get_id());
        EXPECT_EQ(callBack.lastInstance, instance.get());

        // The notice came by the clock alone. The instance itself is done only when the device has
        // played it out, and then the manager lets go of it.
        MixPolled(2 * kSecond);
        EXPECT_TRUE(instance->IsDonePlaying());
        EXPECT_EQ(instance.use_count(), 1);
    }
}

TEST_F(SoundManagerTest, DestroyedCallBackGetsNoNotice)
{
    WriteTone("sounds/pop.ogg", 0.3);
    const std::shared_ptr<TSoundInstance> instance = LoadedSound("sounds/pop")->CreateInstance(false, 0);
    ASSERT_TRUE(instance);
    int calls = 0;
    {
        struct TCallBack : TSoundCallBack
        {
            explicit TCallBack(int& calls) : calls(calls) {}
            // Counts into a variable outside the object, so that a call can still be detected
            // after the callback is gone.
            void OnSoundEvent(const std::shared_ptr<TSoundInstance>&, bool) override { ++calls; }
            int& calls;
        } callBack(calls);
        instance->SetCallBack(&callBack);
        m_manager->Poll(); // the notice is queued
    }
    // Leaving the scope destroyed the callback, which has to clear the instance's pointer to it.
    // The queued notice then finds nobody to call.
    EXPECT_EQ(instance->GetCallBack(), nullptr);
    AdvanceTime(1000);
    m_manager->Update();
    EXPECT_EQ(calls, 0);
}

TEST_F(SoundManagerTest, LoopingSoundPlaysOnWithoutEndNotice)
{
    WriteTone("sounds/pop.ogg", 0.3);
    const std::shared_ptr<TSoundInstance> instance = LoadedSound("sounds/pop")->CreateInstance(true, 0);
    ASSERT_TRUE(instance);
    TCountingCallBack callBack;
    instance->SetCallBack(&callBack);
    const std::vector<std::int16_t> output = MixPolled(4 * kSecond);
    // Two samples make a frame, so this looks at the 100 ms that begin 3 s in, after ten passes of
    // the 0.3 s sound.
    EXPECT_GT(Peak(output, 2 * 3 * kSecond, 2 * kSecond / 10), 10000) << "still playing after 3 s";
    AdvanceTime(5000);
    m_manager->Update();
    EXPECT_EQ(callBack.calls, 0);
    EXPECT_FALSE(instance->IsDonePlaying());
}

TEST_F(SoundManagerTest, EmptyLoopingSoundEndsInsteadOfHanging)
{
    // A loop without data has nothing to repeat, and a fill that kept restarting it would never
    // return.
    WritePcm("sounds/nothing.pcm", {});
    const std::shared_ptr<TSoundInstance> instance = LoadedSound("sounds/nothing")->CreateInstance(true, 0);
    ASSERT_TRUE(instance);
    MixPolled(kSecond / 10);
    EXPECT_TRUE(instance->IsDonePlaying());
    EXPECT_EQ(instance.use_count(), 1);
}

TEST_F(SoundManagerTest, ReleasedSoundStopsItsInstanceWhenWarnOnDeadSoundIsOn)
{
    SetSetting("warnondeadsound", "1");
    WriteTone("sounds/hum.ogg", 1.0);
    struct Case
    {
        const char* name;
        bool looping;
        bool stops; // a one-shot of group 0 is never checked for its sound
    };
    const Case cases[] = {
        {"sounds/hum", true, true},
        {"sounds/hum?group=1", false, true},
        {"sounds/hum", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Log(c.name); // the log counts a line like the one before instead of writing it again
        std::shared_ptr<TSound> sound = LoadedSound(c.name);
        const std::shared_ptr<TSoundInstance> instance = sound->CreateInstance(c.looping, 0);
        ASSERT_TRUE(instance);
        // The instance does not keep its sound alive. Once this reference and the loader's are
        // gone, GetSound gives null, and the next Poll can notice it.
        sound.reset();
        m_assets->ServiceLoader(); // the loader's last reference goes on the main thread
        ASSERT_EQ(instance->GetSound(), nullptr);
        m_manager->Poll();
        EXPECT_EQ(instance.use_count(), c.stops ? 1 : 2);
        EXPECT_EQ(Peak(MixPolled(kSecond / 10)) == 0, c.stops);
        // The instance in the last row is still playing without its sound and has to be stopped
        // here.
        m_manager->StopGroup(-1);
    }
    const std::string log = LogText();
    std::size_t warnings = 0;
    for (std::size_t at = log.find("notices no owner - calls Kill."); at != std::string::npos;
         at = log.find("notices no owner - calls Kill.", at + 1))
    {
        ++warnings;
    }
    // One warning for each of the two rows that stop; the third row must add none.
    EXPECT_EQ(warnings, 2u);
}

} // namespace
} // namespace HV50
