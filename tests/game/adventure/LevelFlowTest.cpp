/*
 * Follows a level from its first draw to the opening of the next one. Drawing the level starts it:
 * cut-scenes come first, then the intro conversation, and the end of the intro begins play and
 * starts the timer. Completing the level runs the outro conversation, removes the timer and either
 * fades to the next level, opens it at once or, if there is none, starts the level over. A
 * conversation without pages ends immediately, which is why most tests need no dialogue steps. The
 * probe level records its steps in order and notes whether a fade was already up.
 */
#include "core/ui/TModalWindow.h"
#include "game/app/CFade.h"
#include "game/app/CRewardWindow.h"
#include "game/app/qlCRewardWindow.h"
#include "game/app/CTimer.h"
#include "tests/game/adventure/LevelWindowFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class LevelFlowTest : public LevelWindowFixture
{
protected:
    // The name of the top modal window tells the tests which stage the flow has reached:
    // fadeWindow holds a level, fadeDialog is the fade and DisplaySplash is a cut-scene.
    std::string TopModal() const { return m_windows->GetTopModal()->GetName().c_str(); }
    CConversationWindow* Dialogue() { return FindWindow<CConversationWindow>("Dialogue"); }
    // A named modal window pushed over the level, as the fade and splash scripts push theirs.
    void PushModal(const char* name)
    {
        auto* modal = new TModalWindow();
        modal->SetName(name);
        m_windows->PushModal(modal);
    }

    // Steps frames until the splash has gone and the level's modal window is on top again.
    void WaitForTheLevelsModal()
    {
        // Gives up after 100 frames of 16 milliseconds, 1.6 seconds in all, so a splash that does
        // not end fails the test instead of hanging it.
        for (int frame = 0; frame < 100 && TopModal() != "fadeWindow"; ++frame)
            Step(16);
        ASSERT_EQ(TopModal(), "fadeWindow");
    }

    // Lives as long as the test; what was recorded is read through the static Played().
    RecordedSounds m_sounds;
};

TEST_F(LevelFlowTest, AnIntroWithoutPagesBeginsTheLevelBeforeTheFadeIn)
{
    // There is no text for the conversation lab-pre, so the intro has no pages and is over as soon
    // as it starts.
    LevelAssets("levelName = 'lab', time = 60");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    auto* title = new TWindow();
    title->SetName("title");
    // Sets the bit first, so that finding it clear later proves the level cleared it.
    title->SetFlags(title->GetFlags() | 0x200);
    m_root->AddChild(title, true);

    level->Draw();
    // The second entry lacks "under the fade": play began before the fade window was pushed. Both
    // steps happen within the one Draw.
    EXPECT_EQ(level->steps, (std::vector<std::string>{"OnLevelStart", "OnLevelBegin"}));
    EXPECT_FALSE(title->GetFlags() & 0x200) << "the title hides when the level begins";
    ASSERT_NE(FindTimerWindow(), nullptr);
    EXPECT_FALSE(FindTimerWindow()->IsPaused());
    EXPECT_FALSE(level->IsFirstDrawPending());
    // Then the scene fades in from black.
    EXPECT_EQ(TopModal(), "fadeDialog");
    CFade* fade = FindKitWindow<CFade>(*m_windows->GetTopModal(), "fadeLogic");
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->IsRevealing());
    // Revealing starts at the black end of the range, 256, so the scene does not flash up before
    // the fade.
    EXPECT_EQ(fade->GetFadeLevel(), 256.0f);
    // No level has been completed yet: the tutorial is open beneath the fade and shows once the
    // scene is revealed.
    for (int frame = 0; frame < 40; ++frame)
        Step(16);
    EXPECT_EQ(TopModal(), "scripts/tutorial.lua");
}

TEST_F(LevelFlowTest, TheIntroShowsItsPagesAndTheLevelBeginsAtItsEnd)
{
    // Text keys begin with the conversation's name: lab-pre for the intro, and plain lab for the
    // outro in the next test. Two texts make two pages.
    SetStrings({{"lab-prec1m1", "Welcome."}, {"lab-prec2m2", "Thank you."}});
    LevelAssets("levelName = 'lab'");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    level->Draw();
    ASSERT_NE(Dialogue(), nullptr);
    EXPECT_EQ(Dialogue()->GetConversationName(), "lab-pre");
    EXPECT_EQ(level->steps, std::vector<std::string>{"OnLevelStart"});
    // The timer window exists already but stands still, so reading the intro costs no game time.
    EXPECT_TRUE(FindTimerWindow()->IsPaused());

    ASSERT_TRUE(Run("conversationAdvance()"));
    // The first advance moves to the second page, and this one goes past the end, which begins the
    // level.
    ASSERT_TRUE(Run("conversationAdvance()"));
    EXPECT_EQ(level->steps.back(), "OnLevelBegin under the fade");
    EXPECT_FALSE(FindTimerWindow()->IsPaused());
}

TEST_F(LevelFlowTest, LevelCompleteTwiceRunsOneOutroThenFadesToTheNextLevel)
{
    // The text belongs to the outro. The intro still has no pages, so the level starts without
    // waiting for input.
    SetStrings({{"labc1m1", "Well done."}});
    LevelAssets("levelName = 'lab', act1NextLev = 'scripts/levels/hall.lua'");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    level->Draw();
    level->Draw();

    ASSERT_TRUE(Run("levelComplete()"));
    // The second call comes while the outro is open. The latch set by the first makes it do
    // nothing: it neither restarts the conversation nor turns its page.
    ASSERT_TRUE(Run("levelComplete()"));
    ASSERT_NE(Dialogue(), nullptr);
    EXPECT_EQ(Dialogue()->GetConversationName(), "lab");
    EXPECT_EQ(Dialogue()->GetPage(), 1) << "one outro, on its first page";
    EXPECT_TRUE(level->IsLevelCompleteLatched());

    // The outro has one page, so a single advance ends it and the level is left.
    ASSERT_TRUE(Run("conversationAdvance()"));
    EXPECT_EQ(FindTimerWindow(), nullptr) << "leaving the level ends its timer";
    EXPECT_EQ(TopModal(), "fadeDialog");
    CFade* fade = FindKitWindow<CFade>(*m_windows->GetTopModal(), "fadeLogic");
    ASSERT_NE(fade, nullptr);
    EXPECT_FALSE(fade->IsRevealing()) << "it darkens first";
    // The fade carries the script of the next level, so it can be opened once the screen is dark.
    EXPECT_EQ(fade->GetNextTarget(), "scripts/levels/hall.lua");
}

TEST_F(LevelFlowTest, WithNoFadeTheNextLevelOpensAtOnce)
{
    LevelAssets("levelName = 'lab', act1NextLev = 'scripts/levels/hall.lua', noFade = 1");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    level->CompleteLevelTo("scripts/levels/hall.lua");
    // No fade window comes up. The top modal is again one called fadeWindow, and it already
    // contains the next level's window.
    EXPECT_EQ(TopModal(), "fadeWindow");
    EXPECT_NE(FindKitWindow<TWindow>(*m_windows->GetTopModal(), "hall"), nullptr);
    // A second request while leaving changes nothing.
    level->CompleteLevelTo("scripts/levels/other.lua");
    // The first target is kept, so a late request cannot redirect a level that is already being
    // left.
    EXPECT_EQ(level->GetNextLevel(), "scripts/levels/hall.lua");
}

TEST_F(LevelFlowTest, ALevelWithoutANextLevelReArmsAndReplaysItsStartWithoutRestartingTheMusic)
{
    // With no act1NextLev there is nowhere to go when the level completes.
    LevelAssets("levelName = 'lab', music = 'audio/tune.ogg', ambient = 'audio/wind.ogg'");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    level->Draw();
    level->Draw();
    EXPECT_EQ(RecordedSounds::Played().size(), 2u);

    ASSERT_TRUE(Run("levelComplete()"));
    // The outro has no pages, so the whole end has run by the time the script call returns. The
    // latch has to be open again, or the level could not be completed a second time.
    EXPECT_FALSE(level->IsLevelCompleteLatched());
    EXPECT_TRUE(level->IsResumed());
    EXPECT_TRUE(level->IsFirstDrawPending());
    EXPECT_EQ(level->steps.back(), "ResumePlay");

    // Being resumed does not skip the start: the first draw begins play again, and the next one
    // clears the resumed and pending marks.
    level->Draw();
    EXPECT_EQ(level->steps.back(), "OnLevelBegin under the fade") << "the start runs again";
    level->Draw();
    EXPECT_FALSE(level->IsResumed());
    EXPECT_FALSE(level->IsStartPending());
    EXPECT_EQ(RecordedSounds::Played().size(), 2u) << "music and ambient start once per window";
}

TEST_F(LevelFlowTest, CutScenesPlayEachWhenTheLevelsModalIsOnTopAndTheMusicWaitsForTheLast)
{
    // The intro waits on its page meanwhile.
    SetStrings({{"lab-prec1m1", "Look."}});
    LevelAssets("levelName = 'lab', music = 'audio/tune.ogg', cutScene = 'one', cutScene2 = 'two', "
                "cutScene3 = \"th'ree\"");
    // Cut-scenes wait until a modal of this name is on top, so it has to be there before the level
    // is drawn.
    PushModal("fadeWindow");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);

    level->Draw();
    // The first Draw took one of the three names and started its splash, which leaves two.
    EXPECT_EQ(level->GetCutScenes().size(), 2u);
    ASSERT_NE(level->GetBlackCover(), nullptr) << "black between the cut-scenes";

    // While the splash plays, its modal window on top holds the next one back.
    for (std::size_t left = 2; left > 0; --left)
    {
        EXPECT_EQ(TopModal(), "DisplaySplash");
        level->Draw();
        EXPECT_EQ(level->GetCutScenes().size(), left);
        WaitForTheLevelsModal();
        level->Draw();
        EXPECT_EQ(level->GetCutScenes().size(), left - 1);
    }
    WaitForTheLevelsModal();
    EXPECT_TRUE(RecordedSounds::Played().empty());
    // Even with the last splash gone the start is still pending, because it takes another Draw to
    // notice that no cut-scene is left.
    EXPECT_TRUE(level->IsStartPending());

    level->Draw();
    EXPECT_EQ(RecordedSounds::Played(), std::vector<std::string>{"audio/tune.ogg loop music"});
    // The black cover is removed in the same Draw that starts the music.
    EXPECT_EQ(level->GetBlackCover(), nullptr);
    // The quote in the third name stayed a quote: the name went to the splash as a value.
    EXPECT_FALSE(Logged("Lua Error"));
}

TEST_F(LevelFlowTest, WithoutAConversationWindowTheLevelStillBeginsAndEnds)
{
    LevelAssets("levelName = 'lab', act1NextLev = 'scripts/levels/hall.lua'");
    // The script runs but makes no window, so the level finds no Dialogue to show its
    // conversations in. It then logs this and carries on as if the conversation had ended.
    Assets({{"scripts/dialogue.lua", "-- no window"}});
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    level->Draw();
    EXPECT_EQ(level->steps.back(), "OnLevelBegin");
    EXPECT_TRUE(Logged("no Dialogue window for lab-pre"));

    ASSERT_TRUE(Run("levelComplete()"));
    EXPECT_EQ(FindTimerWindow(), nullptr);
    CFade* fade = FindKitWindow<CFade>(*m_windows->GetTopModal(), "fadeLogic");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetNextTarget(), "scripts/levels/hall.lua");
}

TEST_F(LevelFlowTest, TheRewardScreenHandsTheLevelsEndToItsConversation)
{
    LevelAssets("levelName = 'lab', act1NextLev = 'scripts/levels/hall.lua'");
    m_windows->RegisterWindowType("RewardScreen", &CRewardWindow::Create);
    Assets({{"fx/welldone/congratsDialogue.lua", "MakeDialog{RewardScreen{name = 'rewardScreen'}}"}});
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    // The level opens the reward script, finds the window by its name and hands it the name of the
    // conversation to run afterwards.
    level->ShowRewardScreen("lab-reward");
    auto* reward = FindWindow<qlCRewardWindow>("rewardScreen");
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(reward->GetRewardName(), "lab-reward");
    EXPECT_NE(FindTimerWindow(), nullptr) << "the level goes on until the reward has shown";

    // After its display time the reward's conversation, which has no page, completes the level.
    for (int frame = 0; frame < 200 && FindTimerWindow(); ++frame)
    {
        // The platform clock and the frame step move together, so the wait passes whether time is
        // read from the clock or taken from the frame.
        m_fakes.platform.time += 16;
        Step(16);
    }
    EXPECT_EQ(FindTimerWindow(), nullptr);
    CFade* fade = FindKitWindow<CFade>(*m_windows->GetTopModal(), "fadeLogic");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetNextTarget(), "scripts/levels/hall.lua");
}

TEST_F(LevelFlowTest, WithoutARewardScreenTheLevelCompletesAtOnce)
{
    LevelAssets("levelName = 'lab', act1NextLev = 'scripts/levels/hall.lua'");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    // No reward script is supplied here, so the window cannot be found. The level logs that and
    // completes directly, since otherwise nothing would be left to end it.
    level->ShowRewardScreen("lab-reward");
    EXPECT_TRUE(Logged("no rewardScreen window for lab-reward"));
    EXPECT_EQ(FindTimerWindow(), nullptr);
}

} // namespace
} // namespace HV50
