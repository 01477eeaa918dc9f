// The fixture's own promises: a scenario thread in lockstep with the game, waits with a frame
// limit, and a platform generator that repeats from run to run.
#include "core/base/TRandom.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIPlatform.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"

#include <algorithm>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

TEST(Scenario, StraightLineCommandsRunAtFrameBoundariesInStep)
{
    GameRun game;
    std::vector<int> frames;
    std::string asked;
    bool menuShown = false;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            menuShown =
                scenario.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 30, "the main menu");
            frames.push_back(scenario.Frame());
            scenario.Wait(1);
            frames.push_back(scenario.Frame());
            scenario.Wait(5);
            frames.push_back(scenario.Frame());
            // The game waits while the scenario thinks.
            frames.push_back(scenario.Frame());
            scenario.Do([] { GameRun::ClickOn("quit"); });
            scenario.WaitUntil([] { return GameRun::TopModalName() == "quitverify"; }, 30,
                               "the quit question");
            asked = GameRun::TopModalName();
            scenario.Do([] { GameRun::ClickOn("yes"); });
            // Commands after the game has ended answer false and run nothing.
            scenario.Wait(100);
            EXPECT_FALSE(scenario.Do([] { ADD_FAILURE() << "ran after the game ended"; }));
        });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_TRUE(menuShown);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[1], frames[0] + 1);
    EXPECT_EQ(frames[2], frames[1] + 5);
    EXPECT_EQ(frames[3], frames[2]);
}

TEST(Scenario, AWaitPastItsLimitFailsWithTheScreenAndEndsTheGame)
{
    GameRun game;
    int code = 0;
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        code = game.Run([](GameRun::Scenario& scenario)
                        { scenario.WaitUntil([] { return false; }, 4, "a window that never comes"); }),
        "after 4 frames still waiting for a window that never comes; the screen:\nmainmenu TModalWindow");
    EXPECT_EQ(code, 99);
    EXPECT_LT(game.Frames(), 30);
}

TEST(Scenario, ThePlatformGeneratorFollowsTheFixedSeed)
{
    GameRun game;
    std::vector<std::uint32_t> drawn;
    game.Run(
        [&](GameRun::Scenario& scenario)
        {
            scenario.Wait(2);
            scenario.Do(
                [&]
                {
                    for (int i = 0; i < 4; ++i)
                        drawn.push_back(GetPlatform()->Random());
                    TPlatform::Exit(0);
                });
        });
    // Start-up may have drawn some values already: the four follow each other in the seeded
    // sequence.
    TRandom expected;
    expected.SeedByArray(GameRun::kRandomSeed, 4);
    std::vector<std::uint32_t> sequence;
    for (int i = 0; i < 10000; ++i)
        sequence.push_back(expected.Next());
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_NE(std::search(sequence.begin(), sequence.end(), drawn.begin(), drawn.end()), sequence.end());
}

} // namespace
} // namespace HV50
