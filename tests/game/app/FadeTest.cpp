/*
 * Checks the fade that darkens the screen, opens the next script and turns the volume down along
 * the way. The fixture stacks a menu and a fade dialog on the root window, then steps the fade by
 * calling Update directly, or by running the task clock in the last test. When a darkening ends,
 * the fade dialog is popped and the target script is opened over the menu. The tests then read the
 * top modal window, the application's level name, the preferences and the recorded audio calls to
 * see what the target changed.
 */
#include "core/ui/TModalWindow.h"
#include "core/state/TKvHiscores.h"
#include "game/app/CFade.h"
#include "game/app/StoryScore.h"
#include "tests/game/app/GameWindowTest.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

const char kFadeScript[] = "MakeDialog{name = 'fadeDialog', Fade{name = 'fadeLogic'}}";

// The fade dialog pushed over a menu layer, as the menu's StartGame pushes it.
class FadeTest : public GameWindowTest
{
protected:
    void SetUp() override
    {
        GameWindowTest::SetUp();
        m_windows->RegisterWindowType("Fade", &CFade::Create);
        Assets({{"scripts/fade.lua", kFadeScript},
                // A target shows something: one that opens no window is refused.
                {"a.lua", "opened = (opened or 0) + 1 MakeDialog{ Window{ name = 'level' } }"},
                {"scripts/outro.lua", "outro = true MakeDialog{ Window{ name = 'outro' } }"},
                {"empty.lua", ""},
                {"music.lua", "MakeDialog{ Window{ name = 'dawn' } } PlayMusic('tune.ogg')"},
                {"failing.lua", "NoSuchFunction()"}});
        // The menu has to be pushed before the fade dialog, because the tests expect it to be on
        // top again once that dialog is popped, and to be the parent of the target's window.
        menu = new TModalWindow();
        menu->SetName("menu");
        m_windows->PushModal(menu);
        auto* dialog = new TModalWindow();
        m_windows->RunScriptFile(dialog, "scripts/fade.lua");
        m_windows->PushModal(dialog);
        TWindow* found = dialog->FindChild("fadeLogic", -1);
        // The kind is checked before the cast below; without a CFade under that name every test
        // here would work on a wrong pointer.
        ASSERT_TRUE(found && found->IsKindOf(CFade::ClassId()));
        fade = static_cast<CFade*>(found);
    }

    // Fade updates as the window's animation runs them, one per 16 ms tick.
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            fade->Update();
    }
    std::string Top() const { return m_windows->GetTopModal()->GetName().c_str(); }
    float Master() const { return m_sound->GetGroupVolume(-1); }

    TModalWindow* menu = nullptr;
    CFade* fade = nullptr;
};

TEST_F(FadeTest, DarkeningReachesBlackOnThe29thTickAndOpensTheTarget)
{
    EXPECT_STREQ(fade->GetClassName(), "CFade");
    EXPECT_TRUE(fade->IsKindOf(qlCWindowKV::ClassId()));
    EXPECT_EQ(Top(), "fadeDialog");
    fade->FadeIn("a.lua");
    ASSERT_NE(fade->GetAnimTaskIfAny(), nullptr);
    Ticks(28);
    // Each tick adds about 9.102, so 28 ticks give 254.86. The 29th would pass 256 and is held at
    // exactly 256, which is what triggers the opening of the target.
    EXPECT_NEAR(fade->GetFadeLevel(), 254.86f, 0.01f);
    // The volume is the share of light left: (256 - 254.86) / 256, or about 0.004, just before
    // black.
    EXPECT_NEAR(Master(), (256.0f - 254.86f) / 256.0f, 0.001f);
    EXPECT_EQ(Top(), "fadeDialog");
    Ticks(1);
    EXPECT_EQ(fade->GetFadeLevel(), 256.0f);
    EXPECT_EQ(fade->GetAnimTaskIfAny(), nullptr) << "the animation ends at black";
    EXPECT_EQ(Master(), 0.0f);
    EXPECT_EQ(Top(), "fadeWindow");
    EXPECT_EQ(Eval("opened"), "1");
    EXPECT_EQ(m_windows->GetTopModal()->GetParent(), menu) << "the target runs on the menu layer";
    EXPECT_EQ(Game().GetCompletedLevelName(), "a.lua");
}

TEST_F(FadeTest, ATargetThatStartsItsOwnMusicIsHeardAfterEitherWayThere)
{
    const std::vector<std::string> heard = {"StopAll", "StopAll", "PlaySound tune.ogg"};
    fade->FadeIn("music.lua");
    Ticks(29);
    ASSERT_EQ(Top(), "fadeWindow");
    EXPECT_EQ(fakes.audio.calls, heard) << "the fade silences before the target plays";
    EXPECT_EQ(Master(), 1.0f) << "and the target brings the volume back";

    // The record is emptied so that the direct call is compared by itself; GoToTarget without a
    // fade must produce the same sequence of audio calls as the faded way.
    fakes.audio.calls.clear();
    fade->GoToTarget("music.lua");
    EXPECT_EQ(fakes.audio.calls, heard);
}

TEST_F(FadeTest, RevealingReachesClearOnThe29thTickAndPopsTheDialog)
{
    // Revealing runs the same steps downwards from 256. After 28 ticks about 1.14 is left, and the
    // 29th is held at 0, pops the dialog and leaves the volume at full.
    fade->Reveal();
    EXPECT_EQ(fade->GetFadeLevel(), 256.0f);
    EXPECT_TRUE(fade->IsRevealing());
    Ticks(28);
    EXPECT_GT(fade->GetFadeLevel(), 0.0f);
    Ticks(1);
    EXPECT_EQ(fade->GetFadeLevel(), 0.0f);
    EXPECT_EQ(Top(), "menu");
    EXPECT_EQ(Master(), 1.0f);
}

TEST_F(FadeTest, AnEmptyTargetOnlyPopsTheDialogAndSilences)
{
    fade->FadeIn("");
    Ticks(29);
    EXPECT_EQ(Top(), "menu");
    EXPECT_EQ(Game().GetCompletedLevelName(), "");
    // Stays nil because a.lua, which counts its runs in this global, was not run.
    EXPECT_EQ(Eval("opened"), "nil");
}

TEST_F(FadeTest, TheVolumeFollowsOnlyWhileTheSoundIsOn)
{
    struct Case
    {
        const char* what;
        bool player;
        int globalSoundOff;
        int playerSoundOff;
        bool follows;
    };
    // Without a player the global setting decides. With one, the player's own setting wins: the
    // third case has the global sound off and still follows, the fourth has it on and does not.
    const Case cases[] = {
        {"no player, global sound on", false, 0, 0, true},
        {"no player, global sound off", false, 1, 0, false},
        {"player with sound on", true, 1, 0, true},
        {"player with sound off", true, 0, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Players are removed before each case, so that the one added below gets index 0, the
        // index its setting is written under.
        Prefs().users.clear();
        Prefs().SetCurrentUser(-1);
        if (c.player)
            AddPlayer("Ada");
        Prefs().SetInt("soundoff", c.globalSoundOff, -1, true);
        if (c.player)
            Prefs().SetInt("soundoff", c.playerSoundOff, 0, true);
        m_sound->SetMasterVolume(0.5f);
        fade->FadeIn("");
        // Fourteen ticks stop short of black, so the dialog stays open for the next case. They
        // give a volume of about 0.502, and the tolerance of 0.001 still tells that from the
        // untouched 0.5.
        Ticks(14);
        EXPECT_NEAR(Master(), c.follows ? (256.0f - 14 * CFade::kStep) / 256.0f : 0.5f, 0.001f);
    }
}

TEST_F(FadeTest, TargetsSplitAtTheFirstDashIntoScriptAndArgument)
{
    struct Case
    {
        const char* target;
        const char* argument;
    };
    for (const Case& c : {Case{"a.lua", ""}, Case{"a.lua-hall", "hall"}, Case{"a.lua-x-y", "x-y"}})
    {
        SCOPED_TRACE(c.target);
        // A leftover argument is planted so that the first case proves that a target without a
        // dash clears it. For "a.lua-x-y" only the first dash splits, leaving "x-y".
        Game().SetTargetArgument("stale");
        fade->GoToTarget(c.target);
        EXPECT_EQ(fade->GetNextTarget(), "a.lua");
        EXPECT_EQ(Game().GetTargetArgument(), c.argument);
        EXPECT_EQ(Game().GetCompletedLevelName(), "a.lua");
        EXPECT_EQ(Top(), "fadeWindow");
        EXPECT_EQ(m_windows->GetTopModal()->GetParent(), menu) << "the previous target was replaced";
    }
    EXPECT_EQ(Eval("opened"), "3");
    EXPECT_EQ(m_windows->GetModalCount(), 3) << "root, menu and the last target";
}

TEST_F(FadeTest, ATargetThatCannotBeOpenedLeavesTheMenuOnTopAndIsNotTheLevel)
{
    // Three ways to fail: no such file, a script that makes no window, and a script that raises an
    // error. Each must leave no half-opened window above the menu, and a good target must still
    // open afterwards.
    for (const char* target : {"missing.lua", "empty.lua", "failing.lua"})
    {
        SCOPED_TRACE(target);
        fade->GoToTarget(target);
        EXPECT_EQ(Top(), "menu");
        EXPECT_EQ(Game().GetCompletedLevelName(), "");
    }
    fade->GoToTarget("a.lua");
    EXPECT_EQ(Top(), "fadeWindow");
    EXPECT_EQ(Game().GetCompletedLevelName(), "a.lua");
}

TEST_F(FadeTest, TheOutroMarksTheGameFinishedInsteadOfBecomingTheLevel)
{
    AddPlayer("Ada");
    Game().SetCurrentLevel("a.lua");
    fade->GoToTarget("scripts/outro.lua");
    EXPECT_EQ(Eval("outro"), "true");
    EXPECT_TRUE(Game().IsResetPending());
    // The level reached before the outro is kept both in memory and in the player's preferences;
    // only the pending reset says that the story is over.
    EXPECT_EQ(Game().GetCompletedLevelName(), "a.lua");
    EXPECT_EQ(Prefs().GetString("currLev", "", 0), "a.lua");
}

TEST_F(FadeTest, TheOutroScoresTheFinishedStory)
{
    AddPlayer("Ada");
    StoryScore::AddPlayTime(Prefs(), 300000);
    StoryScore::CountHint(Prefs());
    fade->GoToTarget("scripts/outro.lua");
    int best = 0;
    ASSERT_TRUE(Game().GetHiscores().GetPlayerScore(TKvHiscores::Best, &best, nullptr, nullptr));
    // The score is taken from 300000 of play time and one hint. Both counters must be read before
    // they are cleared, or the result would be that of an empty story.
    EXPECT_EQ(best, StoryScore::Score(300000, 1));
    EXPECT_EQ(StoryScore::GetPlayTime(Prefs()), 0);
    EXPECT_EQ(StoryScore::GetHintsUsed(Prefs()), 0);
}

TEST_F(FadeTest, ALevelIsNoEndOfTheStory)
{
    AddPlayer("Ada");
    StoryScore::AddPlayTime(Prefs(), 300000);
    fade->GoToTarget("a.lua");
    // The null pointers ask only whether a score exists. An ordinary level must record none and
    // must leave the play time running on.
    EXPECT_FALSE(Game().GetHiscores().GetPlayerScore(TKvHiscores::Best, nullptr, nullptr, nullptr));
    EXPECT_EQ(StoryScore::GetPlayTime(Prefs()), 300000);
}

TEST_F(FadeTest, StartFocusesTheFadeAndFadesWithoutTarget)
{
    fade->Start(0);
    EXPECT_EQ(fade->GetModalParent()->GetDefaultFocus(), fade);
    EXPECT_FALSE(fade->IsRevealing());
    EXPECT_EQ(fade->GetNextTarget(), "");
    // The animation runs from the dialog's task list; the popped dialog goes with the fade.
    int ticks = 0;
    // The limit of 40 ends the loop if the fade never finishes; the expected count is 29, the same
    // as when Update is called by hand.
    while (ticks < 40 && Top() != "menu")
    {
        Tick(16);
        ++ticks;
    }
    EXPECT_EQ(ticks, 29);
}

} // namespace
} // namespace HV50
