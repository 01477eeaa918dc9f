/*
 * Checks how play time and hints become a story's score, first on the bare rule and then through
 * the stored tallies. A score starts at 10000 and loses one point for each whole second and 100
 * for each hint, down to 1000 at the least. Level timers and hint timers add to tallies in the
 * preferences; recording the finished story turns these into a high score and clears them.
 */
#include "core/state/TKvHiscores.h"
#include "game/adventure/CHintTimer.h"
#include "game/app/CTimer.h"
#include "game/app/StoryScore.h"
#include "tests/game/app/GameWindowTest.h"

#include <climits>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

TEST(StoryScoreRuleTest, EverySecondPlayedAndEveryHintCostsAndTheScoreNeverFallsBelowTheLeast)
{
    struct Case
    {
        int playMilliseconds;
        int hints;
        int score;
    };
    // Ninety hints cost 9000 and land exactly on 1000. The INT_MAX row goes far past that, where
    // 100 times the hints would no longer fit an int.
    const Case cases[] = {
        {0, 0, 10000},
        {999, 0, 10000},                     // only whole seconds count
        {20 * 60 * 1000 + 1500, 0, 8799},    // twenty minutes and a second and a half
        {10 * 60 * 1000, 3, 10000 - 600 - 300},
        {0, 90, 1000},                       // never below the least
        {INT_MAX, INT_MAX, 1000},
        {-5000, -2, 10000},                  // a damaged tally costs nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.playMilliseconds) + " ms, " + std::to_string(c.hints) + " hints");
        EXPECT_EQ(StoryScore::Score(c.playMilliseconds, c.hints), c.score);
    }
}

using StoryScoreTest = GameWindowTest;

TEST_F(StoryScoreTest, LevelTimersAndHintsAddToThePlayersTallyWhichTheStorysEndTurnsIntoItsScore)
{
    AddPlayer("Ada");
    fakes.platform.time = 10000;
    for (const int played : {90000, 30500})
    {
        auto* timer = static_cast<CTimer*>(CTimer::Create());
        // Play is counted from here; the Update after the clock has moved adds the time to the
        // tally.
        timer->Restart();
        fakes.platform.time += static_cast<std::uint32_t>(played);
        timer->Update();
        delete timer;
    }
    EXPECT_EQ(StoryScore::GetPlayTime(Prefs()), 120500) << "both levels' counted play";
    {
        // Works on the same preferences as the tally, and each StartRecharge counts as one hint
        // used.
        CHintTimer hints(fakes.factory.prefs);
        hints.StartRecharge();
        hints.StartRecharge();
    }
    EXPECT_EQ(StoryScore::GetHintsUsed(Prefs()), 2);

    // 120500 ms are 120 whole seconds and two hints cost 200, which leaves 9680.
    EXPECT_EQ(StoryScore::RecordFinishedStory(Game()), 10000 - 120 - 200);
    int best = 0;
    ASSERT_TRUE(Game().GetHiscores().GetPlayerScore(TKvHiscores::Best, &best, nullptr, nullptr));
    EXPECT_EQ(best, 10000 - 120 - 200);
    EXPECT_EQ(StoryScore::GetPlayTime(Prefs()), 0) << "the next story starts afresh";
    EXPECT_EQ(StoryScore::GetHintsUsed(Prefs()), 0);
}

} // namespace
} // namespace HV50
