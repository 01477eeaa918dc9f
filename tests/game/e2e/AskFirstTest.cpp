// What cannot be undone is asked first, as Quit is: deleting a player in the Players dialog, and
// New game, which stands beside Continue while a game is in progress and starts the story over.
#include "core/ui/TModalWindow.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "game/app/CGameApplication.h"
#include "game/app/CPlayerProgress.h"
#include "game/app/GameStartup.h"
#include "game/app/StoryScore.h"
#include "game/framework/qlIPrefsDB.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

bool TopIs(const char* name)
{
    return GameRun::TopModalName() == name;
}

std::string TextOf(const char* name)
{
    // A missing window and one that is not a text both give an empty string, so a comparison with
    // the wanted text fails instead of the cast going wrong.
    TWindow* window = FindOnTop(name);
    return window && window->IsKindOf(TText::ClassId()) ? static_cast<TText*>(window)->GetText().c_str() : "";
}

std::vector<std::string> Players()
{
    // The names keep the order of the user indices, so comparing the lists also checks that the
    // remaining players have not changed places.
    std::vector<std::string> names;
    for (int i = 0; i < GetGameApplication()->GetNumUsers(); ++i)
        names.push_back(GetGameApplication()->GetUserName(i).c_str());
    return names;
}

TEST(AskFirst, DeletingAPlayerAsksAndNoKeepsThePlayer)
{
    GameRun game;
    std::string asked;
    std::vector<std::string> afterNo;
    std::string topAfterNo;
    std::vector<std::string> afterYes;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the main menu");
            // Ada gets index 0 and is made the current player, Ben gets index 1. Deleting Ben
            // therefore removes a player who is selected in the list but is not the current one.
            scenario.Do([] { ASSERT_TRUE(GameRun::RunLua("CreateNewUser('Ada') CreateNewUser('Ben') SetCurrentUser(0)")); });
            scenario.Do([] { GameRun::RunLua("DoModal('scripts/chooseplayer.lua')"); });
            scenario.WaitUntil([] { return FindOnTop("delete") != nullptr; }, 30, "the chooser");
            scenario.Wait(2);
            // The list buttons count from zero, so this selects Ben, as the name in the question
            // confirms.
            scenario.Do([] { GameRun::ClickOn("button1"); });
            scenario.Wait(2);
            // No comes first, in the same visit to the chooser: the second round then shows that a
            // refusal keeps Ben selected and leaves the delete button working.
            for (const char* answer : {"no", "yes"})
            {
                scenario.Do([] { GameRun::ClickOn("delete"); });
                scenario.WaitUntil([] { return TopIs("deleteverify"); }, 30, "the question");
                scenario.Do(
                    [&]
                    {
                        // Read before the click, since the answer takes the question away. The
                        // second round overwrites the text, so the final check sees the question
                        // asked before Yes.
                        asked = TextOf("asks");
                        GameRun::ClickOn(answer);
                    });
                // The search covers only the top window, so the button is found again once the
                // question has gone from above the chooser.
                scenario.WaitUntil([] { return FindOnTop("delete") != nullptr; }, 30, "the chooser again");
                scenario.Do(
                    [&]
                    {
                        (std::string(answer) == "no" ? afterNo : afterYes) = Players();
                        if (std::string(answer) == "no")
                            topAfterNo = GameRun::TopModalName();
                    });
            }
            scenario.Do([] { GameRun::ClickOn("cancel"); });
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the menu");
            // Ends the run with code 0, which Run hands back; the results captured by reference
            // are checked after that.
            scenario.Do([] { TPlatform::Exit(0); });
        });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(asked, "Delete Ben? Every game Ben has played goes too.");
    EXPECT_EQ(afterNo, (std::vector<std::string>{"Ada", "Ben"}));
    EXPECT_NE(topAfterNo, "deleteverify");
    EXPECT_EQ(afterYes, std::vector<std::string>{"Ada"}) << game.Log();
    // A script error leaves a line naming Lua in the log, and that need not end the run, so the
    // log is searched as well.
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

TEST(AskFirst, NewGameStandsBesideContinueAndStartsTheStoryOverOnlyWhenTheAnswerIsYes)
{
    GameRun game;
    // Has to come before Run, so that New game opens the small demo level toTheMenu waits for.
    OpenTheDemoLevelFirst(game);
    std::string firstMenu;
    std::string menuInProgress;
    std::string asked;
    std::string levelAfterNo;
    std::size_t levelsAfterNo = 0;
    // The starting values differ from the expected ones, so a scenario that breaks off early
    // cannot pass the checks by accident.
    std::string levelAfterYes = "unread";
    std::size_t levelsAfterYes = 99;
    int playTimeAfterYes = -1;
    // Serves after both starts of the story. Since it first waits for the level, its second use
    // also shows that Yes really began a game.
    const auto toTheMenu = [](GameRun::Scenario& scenario)
    {
        scenario.WaitUntil([] { return TopIs("demolevel"); }, 60, "the level");
        scenario.Do([] { GameRun::ClickOn("mainmenu"); });
        scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the menu");
        scenario.Wait(2);
    };
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the main menu");
            scenario.Do([] { ASSERT_TRUE(GameRun::RunLua("CreateNewUser('Ada') SetCurrentUser(0) SetWelcomeName()")); });
            scenario.Wait(2);
            scenario.Do(
                [&]
                {
                    // The tree is taken before the click, while no game is in progress and
                    // Continue is still hidden.
                    firstMenu = GameRun::TopModalTree();
                    GameRun::ClickOn("newGame");
                });
            toTheMenu(scenario);
            // A game in progress: the story so far holds a level's progress and play time.
            scenario.Do(
                [&]
                {
                    menuInProgress = GameRun::TopModalTree();
                    // One level entry and some play time give the reset something to clear: No
                    // must leave the count at 1, Yes must bring both the count and the time to 0.
                    GetGameApplication()->GetProgress().levels["scripts/levels/hall.lua"] = "act1";
                    StoryScore::AddPlayTime(*GetGameApplication()->GetPrefsDB(), 60000);
                });
            for (const char* answer : {"no", "yes"})
            {
                scenario.Do([] { GameRun::ClickOn("newGame"); });
                scenario.WaitUntil([] { return TopIs("newgameverify"); }, 30, "the question");
                scenario.Do(
                    [&]
                    {
                        asked = TextOf("asks");
                        GameRun::ClickOn(answer);
                    });
                // Only No leads back to the menu. After Yes the level opens, and toTheMenu below
                // waits for that.
                if (std::string(answer) == "no")
                {
                    scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the menu again");
                    // A game started by mistake would need some frames to cover the menu, so the
                    // name of the top window is read only after these.
                    scenario.Wait(20);
                    scenario.Do(
                        [&]
                        {
                            levelAfterNo = GameRun::TopModalName();
                            levelsAfterNo = GetGameApplication()->GetProgress().levels.size();
                        });
                }
            }
            toTheMenu(scenario);
            scenario.Do(
                [&]
                {
                    levelAfterYes = GetGameApplication()->GetCompletedLevelName().c_str();
                    levelsAfterYes = GetGameApplication()->GetProgress().levels.size();
                    playTimeAfterYes = StoryScore::GetPlayTime(*GetGameApplication()->GetPrefsDB());
                    TPlatform::Exit(0);
                });
        });
    EXPECT_EQ(code, 0) << game.Log();
    // Alone, New game stands in the middle; with a game in progress Continue stands left of it.
    EXPECT_NE(firstMenu.find("    newGame TButton (392,380,632,428)\n"), std::string::npos) << firstMenu;
    // Hidden, Continue shares New game's place, and both are 240 wide with their middle at x =
    // 512.
    EXPECT_NE(firstMenu.find("    continue TButton (392,380,632,428) hidden\n"), std::string::npos) << firstMenu;
    // Side by side the pair keeps that middle: Continue spans 262 to 502 and New game 522 to 762,
    // leaving a gap of 20, and (262 + 762) / 2 is again 512.
    EXPECT_NE(menuInProgress.find("    continue TButton (262,380,502,428)\n"), std::string::npos) << menuInProgress;
    EXPECT_NE(menuInProgress.find("    newGame TButton (522,380,762,428)\n"), std::string::npos) << menuInProgress;
    EXPECT_EQ(asked, "Start a new game? This one is lost.");
    EXPECT_EQ(levelAfterNo, "mainmenu") << "No starts nothing";
    EXPECT_EQ(levelsAfterNo, 1u) << "and keeps the story";
    EXPECT_EQ(levelAfterYes, "scripts/levels/harbour.lua");
    EXPECT_EQ(levelsAfterYes, 0u) << "the story started over";
    EXPECT_EQ(playTimeAfterYes, 0);
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50
