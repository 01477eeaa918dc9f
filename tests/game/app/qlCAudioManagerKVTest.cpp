/*
 * Checks which plays the audio manager lists, which sounds it keeps loaded, and how both change as
 * plays end or are stopped. The tests write short tones, start them through PlaySound and then
 * move the sound clock, so that end notices reach the callbacks that unlist finished effects.
 * Plays and loaded sounds are counted apart: a finished effect leaves the first list, while its
 * sound stays in the second until StopAll.
 */
#include "game/framework/qlCAudioManagerKV.h"

#include "core/sound/TSoundInstance.h"
#include "tests/core/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class AudioManagerTest : public SoundManagerTest
{
protected:
    void SetUp() override
    {
        SoundManagerTest::SetUp();
        WriteTone("audio/click.ogg", 0.3);
        WriteTone("audio/music.ogg", 0.3);
    }
    void TearDown() override
    {
        // The audio manager goes first, while the sound manager its plays run on still exists.
        audio.reset();
        SoundManagerTest::TearDown();
    }

    // The end notices due after the time step, delivered as the main loop does.
    void PlayFor(int milliseconds)
    {
        // The order counts: Poll collects the ends to come, the clock then passes them, and Update
        // delivers those now due.
        m_manager->Poll();
        AdvanceTime(milliseconds);
        m_manager->Update();
    }

    std::unique_ptr<qlCAudioManagerKV> audio = std::make_unique<qlCAudioManagerKV>();
};

TEST_F(AudioManagerTest, EachOneShotPlayIsUnlistedByItsOwnEndEvenWhenTheNewerEndsFirst)
{
    audio->PlaySound("audio/click.ogg", false, false);
    audio->PlaySound("audio/click.ogg", false, false);
    EXPECT_EQ(audio->GetNumLoaded(), 1u);
    // This is a copy of the list, so its entries can still be compared after the manager has
    // changed its own.
    const auto instances = audio->GetPlayingInstances();
    ASSERT_EQ(instances.size(), 2u);
    ASSERT_TRUE(instances[0] && instances[1]);
    EXPECT_EQ(instances[0]->GetGroup(), 0);
    EXPECT_FALSE(instances[0]->GetSound()->IsInMemory());

    // The newer play ends first: only its own entry goes.
    instances[1]->GetCallBack()->OnCompleted(instances[1]);
    EXPECT_EQ(audio->GetPlayingInstances(), std::vector{instances[0]});

    // The tone lasts 300 ms. After 100 ms the remaining play must still be listed; the next step
    // brings the clock to 400 ms, past its end.
    PlayFor(100);
    EXPECT_EQ(audio->GetPlayingInstances().size(), 1u) << "not yet at the end";
    PlayFor(300);
    EXPECT_TRUE(audio->GetPlayingInstances().empty());
    EXPECT_EQ(audio->GetNumLoaded(), 1u) << "the sound stays loaded for the next play";
}

TEST_F(AudioManagerTest, StopAllEndsEveryPlayWithoutAnEndNoticeAndForgetsTheSounds)
{
    audio->PlaySound("audio/click.ogg", false, false);
    audio->PlaySound("audio/music.ogg", true, true);
    const auto instances = audio->GetPlayingInstances();
    m_manager->Poll(); // the effect's end notice is waiting
    audio->StopAll();
    EXPECT_TRUE(audio->GetPlayingInstances().empty());
    EXPECT_EQ(audio->GetNumLoaded(), 0u);
    for (const auto& instance : instances)
        EXPECT_EQ(instance->GetCallBack(), nullptr);
    // A notice for a destroyed callback would reach freed memory here.
    AdvanceTime(1000);
    m_manager->Update();
    MixPolled(44100 / 10);
    for (const auto& instance : instances)
        EXPECT_TRUE(instance->IsDonePlaying());
}

TEST_F(AudioManagerTest, MusicLoopsInItsOwnGroupWhileEffectsComeAndGo)
{
    audio->PlaySound("audio/music.ogg", true, true);
    // Each effect lasts 300 ms and is given 400 ms, so it has ended and left the list before the
    // next begins. Only the music remains after the loop.
    for (int i = 0; i < 3; ++i)
    {
        audio->PlaySound("audio/click.ogg", false, false);
        PlayFor(400);
    }
    const auto instances = audio->GetPlayingInstances();
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(instances[0]->GetGroup(), 1);
    EXPECT_TRUE(instances[0]->IsLooping());
    EXPECT_TRUE(instances[0]->GetSound()->IsInMemory());
    // A looping play has no end to be told of, so it carries no callback to unlist it.
    EXPECT_EQ(instances[0]->GetCallBack(), nullptr);
    MixPolled(44100);
    EXPECT_FALSE(instances[0]->IsDonePlaying());

    // The name keeps the sound of its first play: played again as an effect, it is still music.
    audio->PlaySound("audio/music.ogg", false, false);
    EXPECT_EQ(audio->GetPlayingInstances().back()->GetGroup(), 1);
}

TEST_F(AudioManagerTest, NameWithoutASoundFilePlaysNothingAndIsNotRemembered)
{
    audio->PlaySound("audio/click.ogg", false, false);
    audio->PlaySound("audio/missing.ogg", false, false);
    audio->PlaySound("audio/missing.ogg", true, true);
    EXPECT_EQ(audio->GetNumLoaded(), 1u);
    EXPECT_EQ(audio->GetPlayingInstances().size(), 1u);

    // Had the failed plays left an entry under this name, the file written now would never be
    // picked up.
    WriteTone("audio/missing.ogg", 0.3);
    audio->PlaySound("audio/missing.ogg", false, false);
    EXPECT_EQ(audio->GetNumLoaded(), 2u) << "the next play tries again";
}

TEST(AudioManagerInstanceTest, OneManagerForTheProcess)
{
    EXPECT_EQ(qlCAudioManagerKV::GetInstance(), qlCAudioManagerKV::GetInstance());
    EXPECT_NE(qlCAudioManagerKV::GetInstance(), nullptr);
}

} // namespace
} // namespace HV50
