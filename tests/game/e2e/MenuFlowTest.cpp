// The way from the main menu into a level and back: New game fades into the demo level, Finish
// fades to the outro and back to a menu that starts afresh, Main menu keeps the level to continue.
// The demo level stands in for the first level, whose buttons the flow needs.
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "game/framework/qlCAudioManagerKV.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace HV50
{
namespace
{

std::size_t PlayingSounds()
{
    return qlCAudioManagerKV::GetInstance()->GetPlayingInstances().size();
}

bool Shows(const std::string& tree, const std::string& line)
{
    return tree.find(line + "\n") != std::string::npos;
}

// A run whose New Game opens the demo level.
void OpenTheDemoLevelFirst(GameRun& game)
{
    std::ifstream demo("assets/scripts/levels/demo.lua", std::ios::binary);
    game.Replace("scripts/levels/harbour.lua", std::string(std::istreambuf_iterator<char>(demo), {}));
}

TEST(MenuFlow, NewGameFadesIntoTheLevelAndFinishReturnsToAFreshMenu)
{
    GameRun game;
    OpenTheDemoLevelFirst(game);
    std::vector<std::string> tops;
    std::size_t musicInMenu = 0;
    std::size_t musicInLevel = 99;
    std::uint32_t midFade = 0;
    TString level;
    bool resetPending = false;
    std::string menuAfter;
    TString levelAfter = "unread";
    const int code = game.Run({
        {3,
         [&]
         {
             musicInMenu = PlayingSounds();
             GameRun::ClickOn("newGame");
         }},
        {20,
         [&]
         {
             tops.push_back(GameRun::TopModalName());
             const GameRun::Picture screen = GameRun::ReadScreen();
             midFade = screen.pixels.empty() ? 0 : screen.pixels[0];
         }},
        {40,
         [&]
         {
             tops.push_back(GameRun::TopModalName());
             musicInLevel = PlayingSounds();
             level = GetGameApplication()->GetCompletedLevelName();
             GameRun::ClickOn("finish");
         }},
        {80,
         [&]
         {
             tops.push_back(GameRun::TopModalName());
             resetPending = GetGameApplication()->IsResetPending();
             GameRun::ClickOn("backtomenu");
         }},
        {84,
         [&]
         {
             tops.push_back(GameRun::TopModalName());
             menuAfter = GameRun::TopModalTree();
             levelAfter = GetGameApplication()->GetCompletedLevelName();
             TPlatform::Exit(0);
         }},
    });
    EXPECT_EQ(code, 0) << game.Log();
    EXPECT_EQ(tops, (std::vector<std::string>{"fadeDialog", "demolevel", "outro", "mainmenu"}));
    EXPECT_EQ(musicInMenu, 1u) << "the menu music";
    EXPECT_EQ(musicInLevel, 0u) << "the fade stopped the music";
    // Halfway to black the backdrop's edge colour is darkened.
    EXPECT_NE(midFade, 0xff3c4a78u);
    EXPECT_NE(midFade, 0xff000000u);
    EXPECT_EQ(level, "scripts/levels/harbour.lua");
    EXPECT_TRUE(resetPending) << "the outro ends the game";
    EXPECT_TRUE(Shows(menuAfter, "    newGame TButton (392,380,632,428)")) << menuAfter;
    EXPECT_TRUE(Shows(menuAfter, "    continue TButton (392,380,632,428) hidden")) << menuAfter;
    EXPECT_EQ(levelAfter, "") << "the progress was reset";
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

TEST(MenuFlow, TheMainMenuButtonOfTheLevelLeavesTheLevelToContinue)
{
    GameRun game;
    OpenTheDemoLevelFirst(game);
    std::string level;
    std::string menu;
    std::string continued;
    const int code = game.Run({
        {3, [] { GameRun::ClickOn("newGame"); }},
        {40,
         [&]
         {
             level = GameRun::TopModalName();
             GameRun::ClickOn("mainmenu");
         }},
        {46,
         [&]
         {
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
    EXPECT_TRUE(Shows(menu, "    continue TButton (392,380,632,428)")) << menu;
    EXPECT_TRUE(Shows(menu, "    newGame TButton (392,380,632,428) hidden")) << menu;
    EXPECT_EQ(continued, "demolevel");
    EXPECT_EQ(game.Log().find("Lua"), std::string::npos) << game.Log();
}

} // namespace
} // namespace HV50
