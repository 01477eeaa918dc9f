// Termination signals end the game as its Quit does, without the quit question: the exit code is
// 0 and the normal shutdown runs, which saves the level on the screen for the next start.
#include "compat/TerminationSignals.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"

#include <csignal>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

std::string SavedHarbour()
{
    return GetGameApplication()->GetProgress().levels["harbour"].c_str();
}

TEST(Signals, SigtermInALevelEndsTheGameWithItsProgressSaved)
{
    GameRun game;
    std::string savedBefore = "unread";
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            ASSERT_TRUE(run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the menu"));
            run.Do(
                []
                {
                    GameRun::RunLua("CreateNewUser('Ada')");
                    GameRun::ClickOn("newGame");
                });
            ASSERT_TRUE(run.WaitUntil([] { return CurrentLevelWindow() != nullptr; }, 200, "the harbour"));
            ASSERT_TRUE(PageIntoTheLevel(run));
            run.Do(
                [&]
                {
                    savedBefore = SavedHarbour();
                    std::raise(SIGTERM);
                });
            EXPECT_FALSE(run.Wait(60)) << "the game ended at the signal:\n" << run.Tree();
        },
        3000);
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(savedBefore, "") << "nothing of the harbour was saved before the signal";
    const std::string log = game.Log();
    const std::size_t ending = log.find("Ending on signal " + std::to_string(SIGTERM));
    EXPECT_NE(ending, std::string::npos) << log;
    EXPECT_NE(log.find("Game: shutdown", ending), std::string::npos) << log;

    std::string savedAfter;
    EXPECT_EQ(game.Run(
                  [&](GameRun::Scenario& run)
                  {
                      ASSERT_TRUE(run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60,
                                                "the menu of the next start"));
                      run.Do(
                          [&]
                          {
                              savedAfter = SavedHarbour();
                              TPlatform::Exit(0);
                          });
                  }),
              0);
    EXPECT_NE(savedAfter.find("subScenesStart"), std::string::npos)
        << "the harbour as the signal left it is there for the next start: " << savedAfter;
}

// The program's main catches the signals before anything else; a request that comes before the
// engine has started is served at the main loop's first turn. The watcher's deadline (its own
// tests hold it) is made long here: a sanitizer build starts slower than it.
TEST(Signals, SigtermBeforeTheEngineStartsEndsTheGameAtItsFirstTurn)
{
    WatchTerminationDeadline(60000, 60000);
    CatchTerminationSignals();
    std::raise(SIGTERM);
    GameRun game;
    const int code = game.Run([](GameRun::Scenario& run) { run.Wait(300); });
    EXPECT_EQ(code, 0) << "99: the game ran on to the frame limit\n" << game.Log();
    EXPECT_NE(game.Log().find("Ending on signal " + std::to_string(SIGTERM)), std::string::npos) << game.Log();
}

// SIGINT and SIGHUP do the same; in the menu, nothing stays open to ask a question.
TEST(Signals, SigintAndSighupInTheMenuEndTheGameWithoutAQuestion)
{
    for (const int signal : {SIGINT, SIGHUP})
    {
        SCOPED_TRACE(signal);
        GameRun game;
        std::string topAfter = "unread";
        const int code = game.Run(
            [&](GameRun::Scenario& run)
            {
                ASSERT_TRUE(run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the menu"));
                run.Do([&] { std::raise(signal); });
                if (run.Wait(30))
                    run.Do([&] { topAfter = GameRun::TopModalName(); });
            });
        EXPECT_EQ(code, 0) << game.Log();
        EXPECT_EQ(topAfter, "unread") << "the game was still running, showing " << topAfter;
        EXPECT_NE(game.Log().find("Ending on signal " + std::to_string(signal)), std::string::npos) << game.Log();
    }
}

} // namespace
} // namespace HV50
