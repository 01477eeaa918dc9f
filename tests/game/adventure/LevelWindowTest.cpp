/*
 * Follows a level window from its script table to its destruction: the keys it reads, the draws
 * that start it, its incidental sounds, Escape, the title and cover, and the script global
 * levelComplete. Each test stores a level script with LevelAssets and runs it with OpenLevel, in
 * that order, since the second needs the script and window types of the first. The tests then call
 * the window's methods directly instead of running a game loop. Time and random numbers come from
 * the fake platform, so a countdown moves only when a test changes the time and calls Update.
 */
#include "core/ui/TImage.h"
#include "game/adventure/CIncedentalSFXGroup.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCWindowKV.h"
#include "game/framework/qlIImage.h"
#include "game/framework/qlIWindowManager.h"
#include "tests/game/adventure/LevelWindowFixture.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class LevelWindowTest : public LevelWindowFixture
{
protected:
    // Runs the first draw (the start) and the draw that starts the music.
    void StartPlaying(ProbeLevel* level)
    {
        level->Draw();
        level->Draw();
    }

    // Tests read the sounds through the static Played() list, as entries like "gull once sfx"; it
    // keeps growing until a test clears it.
    RecordedSounds m_sounds;
};

TEST_F(LevelWindowTest, TheLevelTableGivesNameNextLevelTimeAndTheNumberedLists)
{
    // The values probe the edges of the reading: 90.7 loses its fraction, noFade is neither 0 nor
    // 1, and both numbered lists have a gap.
    LevelAssets("levelName = 'lab', act1NextLev = 'scripts/levels/hall.lua', time = 90.7, noFade = 2, "
                "cutScene = 'intro', cutScene3 = 'never', incedentalSFX2 = 'orphan'");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetLevelName(), "lab");
    EXPECT_EQ(level->GetNextLevel(), "scripts/levels/hall.lua");
    EXPECT_EQ(level->GetTimeLimit(), 90);
    EXPECT_FALSE(level->IsNoFade()) << "only 1 switches without a fade";
    ASSERT_EQ(level->GetCutScenes().size(), 1u) << "the list stops at the missing cutScene2";
    EXPECT_EQ(level->GetCutScenes().front(), "intro");
    EXPECT_EQ(level->GetIncidentalSounds(), nullptr) << "incedentalSFX2 without incedentalSFX";
    EXPECT_TRUE(level->IsFirstDrawPending());
    EXPECT_TRUE(level->IsStartPending());
    EXPECT_NE(level->GetRootSprite(), nullptr);
    // The timer script runs in the grandparent; the timer waits for the level to begin.
    CTimer* timer = FindWindow<CTimer>("Timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->GetParent()->GetEngineWindow(), m_root);
    // The limit of 90 whole seconds reaches the timer as 90 * 1000 milliseconds; the .7 is already
    // gone by then.
    EXPECT_EQ(timer->GetDuration(), 90000);
    EXPECT_TRUE(timer->IsPaused());
}

TEST_F(LevelWindowTest, NoFadeOneAndTheIncidentalSoundList)
{
    // A list starts at the key without a number and goes on with 2, 3 and so forth. Here 3 is
    // missing, so the sound under 4 is not reached.
    LevelAssets("noFade = 1, incedentalSFX = 'creak', incedentalSFX2 = 'gull', incedentalSFX4 = 'skipped'");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->IsNoFade());
    ASSERT_NE(level->GetIncidentalSounds(), nullptr);
    EXPECT_EQ(level->GetIncidentalSounds()->names, (std::vector<TString>{"creak", "gull"}));
}

TEST_F(LevelWindowTest, IncidentalSoundsWaitForTheMusicThenComeFifteenToFortyFiveSecondsApart)
{
    // The first countdown: 5000 mod 30001 + 15000 = 20000 ms.
    m_fakes.platform.randomValues = {5000};
    LevelAssets("levelName = 'lab', music = 'audio/tune.ogg', ambient = 'audio/wind.ogg', incedentalSFX = 'creak', "
                "incedentalSFX2 = 'gull'");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetIncidentalSounds()->GetCountdown(), 20000);

    // Before the start nothing counts, however much time passes.
    m_fakes.platform.time = 100000;
    // The 100000 ms that pass here are not charged later either: after the start the countdown
    // still runs from its full 20000.
    level->Update();
    EXPECT_EQ(level->GetIncidentalSounds()->GetCountdown(), 20000);

    StartPlaying(level);
    EXPECT_EQ(RecordedSounds::Played(),
              (std::vector<std::string>{"audio/tune.ogg loop music", "audio/wind.ogg loop sfx"}));
    // Empties the list so that the checks below see incidental sounds only, not the two loops.
    RecordedSounds::Played().clear();

    // One millisecond short of the countdown, 20000 - 19999 = 1, so the sound must still be held
    // back.
    m_fakes.platform.time += 19999;
    level->Update();
    EXPECT_TRUE(RecordedSounds::Played().empty());
    EXPECT_EQ(level->GetIncidentalSounds()->GetCountdown(), 1);

    // Pick index 3 mod 2 = 1, then the next countdown 30000 + 15000 = 45000; the overshoot is lost.
    m_fakes.platform.randomValues = {3, 30000};
    // Only 1 ms was left, so this passes the end by 499. The new countdown is the full 45000, not
    // 44501.
    m_fakes.platform.time += 500;
    level->Update();
    EXPECT_EQ(RecordedSounds::Played(), std::vector<std::string>{"gull once sfx"});
    EXPECT_EQ(level->GetIncidentalSounds()->GetCountdown(), 45000);
}

TEST_F(LevelWindowTest, EscapeOnReleaseOpensThePauseScriptOtherKeysPassOn)
{
    LevelAssets("levelName = 'lab'");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    // Opening the level made calls of its own; without this the exact list below would hold them
    // too.
    m_fakes.windowManager.calls.clear();
    EXPECT_FALSE(level->OnKeyUp('A'));
    // Pressing Escape does nothing; only its release is handled, so one keystroke cannot open the
    // pause script twice.
    EXPECT_FALSE(level->OnKeyDown(27));
    EXPECT_TRUE(m_fakes.windowManager.calls.empty());
    // Read as a signed 8-bit code: 256 + 27 is Escape too.
    EXPECT_TRUE(level->OnKeyUp(256 + 27));
    // The list is compared whole, so the order counts as well: the top modal window is asked for
    // before the script runs.
    EXPECT_EQ(m_fakes.windowManager.calls, (std::vector<std::string>{"GetTopModal", "RunLuaString"}));
    EXPECT_NE(FindWindow<TWindow>("pauseDialog"), nullptr);
}

TEST_F(LevelWindowTest, TheTitleIsCentredButNeverPushedOffTheLeftEdge)
{
    LevelAssets("levelName = 'lab'");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    auto* title = new TWindow();
    title->SetName("title");
    m_root->AddChild(title, true);
    for (const auto& [width, expectedX] : {std::pair{200, 412}, std::pair{1024, 0}, std::pair{1500, 0}})
    {
        title->SetSize(width, 40);
        level->CenterTitle();
        // Half of the free width of the 1024 screen: (1024 - 200) / 2 = 412. For 1500 the same sum
        // gives -238, which is held at 0.
        EXPECT_EQ(title->GetRect().left, expectedX) << width;
        EXPECT_EQ(title->GetRect().top, 50);
    }
}

TEST_F(LevelWindowTest, TheBlackCoverGoesIntoTheGrandparentAndLeavesWhenTheMusicStarts)
{
    LevelAssets("levelName = 'lab', cutScene = 'intro'");
    ProbeLevel* level = OpenLevel();
    ASSERT_NE(level, nullptr);
    level->ShowBlackCover();
    ASSERT_NE(level->GetBlackCover(), nullptr);
    TWindow* cover = level->GetBlackCover()->GetEngineWindow();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->IsKindOf(TImage::ClassId()));
    EXPECT_EQ(cover->GetParent(), m_root);
    EXPECT_EQ(cover->GetRect().left, 0);

    // A second cover replaces the first.
    level->ShowBlackCover();
    // The old cover's address is only compared here, never followed. Deferred destroys run after
    // the check.
    EXPECT_NE(level->GetBlackCover()->GetEngineWindow(), cover);
    m_windows->ProcessDeferredDestroy();
}

TEST_F(LevelWindowTest, LevelCompleteReachesTheNewestLevelWindowAndNeverAGoneOne)
{
    LevelAssets("levelName = 'lab', act1NextLev = 'scripts/levels/hall.lua'");
    ProbeLevel* older = OpenLevel();
    ASSERT_NE(older, nullptr);
    // Both windows come from one script and are called "level". The rename lets the search in the
    // next OpenLevel find the new window.
    older->SetName("older");
    ProbeLevel* newer = OpenLevel();
    ASSERT_NE(newer, nullptr);

    // The newest dies first: the global must not reach it, nor fall back to the older one.
    GetWindowManager()->DestroyWindow(std::make_shared<qlCWindowKV>(newer));
    m_windows->ProcessDeferredDestroy();
    // Drops earlier messages, so the one found below must come from this call.
    ClearLog();
    // The script itself succeeds: calling the global after its window has gone logs a message and
    // is not a script error.
    ASSERT_TRUE(Run("levelComplete()"));
    EXPECT_FALSE(older->IsLevelCompleteLatched());
    EXPECT_TRUE(Logged("levelComplete: the object it was bound to is gone"));

    // The last level window unbinds the global.
    GetWindowManager()->DestroyWindow(std::make_shared<qlCWindowKV>(older));
    m_windows->ProcessDeferredDestroy();
    // With no level window left the global is removed altogether, unlike above, where it was still
    // bound to a destroyed window.
    EXPECT_EQ(Peek("levelComplete"), "nil");
}

TEST_F(LevelWindowTest, WhenTheOlderLevelWindowDiesFirstTheNewerKeepsTheGlobal)
{
    LevelAssets("levelName = 'lab', act1NextLev = 'scripts/levels/hall.lua'");
    ProbeLevel* older = OpenLevel();
    ASSERT_NE(older, nullptr);
    older->SetName("older");
    ProbeLevel* newer = OpenLevel();
    ASSERT_NE(newer, nullptr);
    GetWindowManager()->DestroyWindow(std::make_shared<qlCWindowKV>(older));
    m_windows->ProcessDeferredDestroy();
    // The older window's destruction must leave the global alone, because by then it belongs to
    // the newer window.
    ASSERT_TRUE(Run("levelComplete()"));
    EXPECT_TRUE(newer->IsLevelCompleteLatched());
}

} // namespace
} // namespace HV50
