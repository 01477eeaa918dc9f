// The way from the main menu into a level and back: New game asks a first player's name, then
// fades into the demo level (standing in for the first level, whose buttons the flow needs),
// Finish fades to the outro and back to a menu that starts afresh, Main menu keeps the level to
// continue, Skip leaves the level at once where no play timer runs.
#include "game/app/CDelayedButton.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/framework/qlCAudioManagerKV.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/LevelScenario.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

std::size_t PlayingSounds()
{
    return qlCAudioManagerKV::GetInstance()->GetPlayingInstances().size();
}

// The added newline ties the match to the end of a line. A line given without "hidden" therefore
// does not match a hidden window, whose line goes on after the rectangle, and that is how the
// tests tell shown buttons from hidden ones.
bool Shows(const std::string& tree, const std::string& line)
{
    return tree.find(line + "\n") != std::string::npos;
}

bool TopIs(const char* name)
{
    return GameRun::TopModalName() == name;
}

// The scenario only collects what it sees, window names, trees and counts, and the checks come
// after the run has ended. Each screen is waited for by name, so the test does not depend on the
// exact frame at which it opens.
TEST(MenuFlow, NewGameAsksAFirstNameThenFadesIntoTheLevelAndFinishReturnsToAFreshMenu)
{
    GameRun game;
    OpenTheDemoLevelFirst(game);
    std::string firstMenu;
    std::string asked;
    std::vector<std::string> tops;
    std::size_t musicInMenu = 0;
    // Starts at a value the check refuses, so a step that never ran cannot pass for silence.
    // levelAfter starts as "unread" for the same reason, because the expected answer there is
    // empty.
    std::size_t musicInLevel = 99;
    std::uint32_t midFade = 0;
    TString level;
    TString player;
    bool resetPending = false;
    std::string menuAfter;
    TString levelAfter = "unread";
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the main menu");
            scenario.Wait(2);
            scenario.Do(
                [&]
                {
                    // The tree and the sound count are taken before the click, while the menu is
                    // still the untouched first one.
                    firstMenu = GameRun::TopModalTree();
                    musicInMenu = PlayingSounds();
                    GameRun::ClickOn("newGame");
                });
            scenario.WaitUntil([] { return FindOnTop("newname") != nullptr; }, 30, "the name question");
            scenario.Do(
                [&]
                {
                    asked = GameRun::TopModalName();
                    GameRun::TypeText("Ada");
                });
            scenario.Wait(2);
            // OK adds the player and starts the game with her.
            scenario.Do([] { GameRun::ClickOn("newok"); });
            scenario.WaitUntil([] { return TopIs("fadeDialog"); }, 30, "the fade");
            // Some frames into the fade, so that the picture is caught between the full backdrop
            // and black.
            scenario.Wait(14);
            scenario.Do(
                [&]
                {
                    tops.push_back(GameRun::TopModalName());
                    const GameRun::Picture screen = GameRun::ReadScreen();
                    // The first pixel lies at the picture's edge, where the backdrop's plain edge
                    // colour is expected rather than a button or text.
                    midFade = screen.pixels.empty() ? 0 : screen.pixels[0];
                });
            scenario.WaitUntil([] { return TopIs("demolevel"); }, 60, "the level");
            scenario.Do(
                [&]
                {
                    tops.push_back(GameRun::TopModalName());
                    musicInLevel = PlayingSounds();
                    // Read while the level is still on, before Finish is clicked: the outro and
                    // the menu after it reset the progress this comes from.
                    level = GetGameApplication()->GetCompletedLevelName();
                    player = GetGameApplication()->GetCurrentUserName();
                    GameRun::ClickOn("finish");
                });
            scenario.WaitUntil([] { return TopIs("outro"); }, 60, "the outro");
            scenario.Do(
                [&]
                {
                    tops.push_back(GameRun::TopModalName());
                    // The reset is only pending while the outro is up. It is read before the click
                    // back to the menu, and the empty level name read there later shows that it
                    // was carried out.
                    resetPending = GetGameApplication()->IsResetPending();
                    GameRun::ClickOn("backtomenu");
                });
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the menu again");
            scenario.Wait(3);
            scenario.Do(
                [&]
                {
                    tops.push_back(GameRun::TopModalName());
                    menuAfter = GameRun::TopModalTree();
                    levelAfter = GetGameApplication()->GetCompletedLevelName();
                    // Ends the game loop, and with it the run; the 0 given here is the exit code
                    // checked below.
                    TPlatform::Exit(0);
                });
        });
    EXPECT_EQ(code, 0) << game.Log();
    // A first start has no player: no greeting, no Players button, and New game asks the name.
    EXPECT_TRUE(Shows(firstMenu, "    welcome TText (112,300,912,344) [] hidden")) << firstMenu;
    EXPECT_TRUE(Shows(firstMenu, "    changeplayer TButton (392,440,632,488) hidden")) << firstMenu;
    EXPECT_NE(asked, "mainmenu");
    EXPECT_EQ(player, "Ada");
    // The whole list is compared, so a screen that is missing or out of order fails as well as a
    // wrong name.
    EXPECT_EQ(tops, (std::vector<std::string>{"fadeDialog", "demolevel", "outro", "mainmenu"}));
    EXPECT_EQ(musicInMenu, 1u) << "the menu music";
    EXPECT_EQ(musicInLevel, 0u) << "the fade stopped the music";
    // Halfway to black the backdrop's edge colour is darkened.
    EXPECT_NE(midFade, 0xff3c4a78u);
    EXPECT_NE(midFade, 0xff000000u);
    // The harbour script's name, although the demo level is playing, because only the script's
    // text was replaced.
    EXPECT_EQ(level, "scripts/levels/harbour.lua");
    EXPECT_TRUE(resetPending) << "the outro ends the game";
    // New game and Continue share one rectangle here, so exactly one of them may be shown: with
    // nothing to continue that is New game, in the middle of the row.
    EXPECT_TRUE(Shows(menuAfter, "    newGame TButton (392,380,632,428)")) << menuAfter;
    EXPECT_TRUE(Shows(menuAfter, "    continue TButton (392,380,632,428) hidden")) << menuAfter;
    EXPECT_TRUE(Shows(menuAfter, "    welcome TText (112,300,912,344) [Welcome, Ada]")) << menuAfter;
    EXPECT_TRUE(Shows(menuAfter, "    changeplayer TButton (392,440,632,488)")) << menuAfter;
    EXPECT_EQ(levelAfter, "") << "the progress was reset";
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

// Cancel has to lead back to the menu and leave it there. The answer is read ten frames after the
// click, so that a fade started by mistake would have had time to take the top place.
TEST(MenuFlow, ANameQuestionLeftWithoutANameStartsNothing)
{
    GameRun game;
    std::string after;
    const int code = game.Run(
        [&](GameRun::Scenario& scenario)
        {
            scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the main menu");
            scenario.Do([] { GameRun::ClickOn("newGame"); });
            scenario.WaitUntil([] { return FindOnTop("cancel") != nullptr; }, 30, "the name question");
            scenario.Do([] { GameRun::ClickOn("cancel"); });
            scenario.Wait(10);
            scenario.Do(
                [&]
                {
                    after = GameRun::TopModalName();
                    TPlatform::Exit(0);
                });
        });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(after, "mainmenu");
}

// At the first start a name typed into the chooser's field and then Entered, or Select clicked
// with the name still in the field, makes the player and starts the game; Enter on the prompt
// alone makes nobody and starts nothing.
TEST(MenuFlow, AFirstNameEnteredOrSelectedStartsTheGameAndThePromptAloneDoesNot)
{
    // Each row is one way to answer the name question, with the player and the top window it
    // should lead to. The last row types nothing and expects no player and the menu still on top.
    const struct
    {
        const char* way;
        const char* typed;
        bool byEnter;
        const char* player;
        const char* top;
    } cases[] = {
        {"Enter in the field", "Ada", true, "Ada", "demolevel"},
        {"Select", "Ben", false, "Ben", "demolevel"},
        {"Enter on the prompt", "", true, "", "mainmenu"},
    };
    // Each way gets a game of its own, so a player made in one round cannot be there at the next
    // one's first start.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.way);
        GameRun game;
        OpenTheDemoLevelFirst(game);
        std::string top;
        std::string player;
        int players = -1;
        const int code = game.Run(
            [&](GameRun::Scenario& scenario)
            {
                scenario.WaitUntil([] { return TopIs("mainmenu"); }, 30, "the main menu");
                scenario.Do([] { GameRun::ClickOn("newGame"); });
                scenario.WaitUntil([] { return FindOnTop("newname") != nullptr; }, 30, "the name question");
                scenario.Do([&] { GameRun::TypeText(c.typed); });
                scenario.Wait(2);
                scenario.Do(
                    [&]
                    {
                        if (c.byEnter)
                            GameRun::PressKey(SDL_SCANCODE_RETURN, SDLK_RETURN);
                        else
                            GameRun::ClickOn("select");
                    });
                // The same wait serves both outcomes. While the question is open it is the top
                // window itself, so "mainmenu" is reached only after it has closed, and
                // "demolevel" only after the fade.
                scenario.WaitUntil([&] { return TopIs(c.top); }, 120, c.top);
                scenario.Wait(2);
                scenario.Do(
                    [&]
                    {
                        top = GameRun::TopModalName();
                        // Copied into a plain string while the game is still running, since the
                        // checks run after it has ended.
                        player = GetGameApplication()->GetCurrentUserName().c_str();
                        players = GetGameApplication()->GetNumUsers();
                        TPlatform::Exit(0);
                    });
            });
        EXPECT_EQ(code, 0) << game.Log();
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(player, c.player);
        // An empty expected name stands for no player at all: "Ada" gives 1, "" gives 0.
        EXPECT_EQ(players, c.player[0] ? 1 : 0);
    }
}

// The steps here are given at fixed points of the run instead of waiting for each screen, so the
// gaps between the numbers have to leave room for the fades. A slower fade would need larger ones.
TEST(MenuFlow, TheMainMenuButtonOfTheLevelLeavesTheLevelToContinue)
{
    GameRun game;
    OpenTheDemoLevelFirst(game);
    std::string level;
    std::string menu;
    std::string continued;
    const int code = game.Run({
        {3,
         []
         {
             // With a player already made, New game goes straight to the level and no name
             // question comes between.
             GameRun::RunLua("CreateNewUser('Ada')");
             GameRun::ClickOn("newGame");
         }},
        {40,
         [&]
         {
             level = GameRun::TopModalName();
             GameRun::ClickOn("mainmenu");
         }},
        {46,
         [&]
         {
             // The tree has to be read before the click, which leaves the menu. The name alone
             // would not show where the two buttons stand.
             menu = GameRun::TopModalTree();
             GameRun::ClickOn("continue");
         }},
        {84,
         [&]
         {
             continued = GameRun::TopModalName();
             TPlatform::Exit(0);
         }},
    });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(level, "demolevel");
    // Continue stands left of New game.
    EXPECT_TRUE(Shows(menu, "    continue TButton (262,380,502,428)")) << menu;
    // Both buttons are 240 wide with a gap of 20, from 262 to 502 and from 522 to 762, so the pair
    // is centred on 512, just as New game is when it stands alone from 392 to 632.
    EXPECT_TRUE(Shows(menu, "    newGame TButton (522,380,762,428)")) << menu;
    EXPECT_EQ(continued, "demolevel");
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

// Reads the Skip button's state and clicks it in the same step, so what is checked is the button
// as it was when pressed.
TEST(MenuFlow, SkipLeavesALevelWithoutPlayTimerAtOnceWithAnEmptyBar)
{
    GameRun game;
    OpenTheDemoLevelFirst(game);
    // Both start at values the checks below refuse, so a step that did not reach the button fails
    // the test.
    bool delayed = true;
    float remaining = -1;
    std::string after;
    const int code = game.Run({
        {3,
         []
         {
             GameRun::RunLua("CreateNewUser('Ada')");
             GameRun::ClickOn("newGame");
         }},
        {40,
         [&]
         {
             // Null both when there is no such window and when it is of another class, so the
             // check below covers the two cases.
             auto* skip = dynamic_cast<CDelayedButton*>(FindOnTop("skip"));
             // A failed ASSERT leaves only this step. The later one still runs and ends the game,
             // so the run does not hang on it.
             ASSERT_NE(skip, nullptr) << GameRun::TopModalTree();
             delayed = skip->IsDelayed();
             remaining = skip->RemainingFraction();
             GameRun::ClickOn("skip");
         }},
        {80,
         [&]
         {
             after = GameRun::TopModalName();
             TPlatform::Exit(0);
         }},
    });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_FALSE(delayed);
    EXPECT_FLOAT_EQ(remaining, 1.0f) << "no play timer: the bar stays empty";
    // The demo level leads to the outro by Skip just as it does by Finish.
    EXPECT_EQ(after, "outro");
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50
