#include "tests/game/e2e/LevelScenario.h"

#include "core/ui/TModalWindow.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CGameWindow.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/app/CGameApplication.h"
#include "game/app/CTimer.h"
#include "game/app/GameStartup.h"
#include "game/minigames/CTileRotate.h"
#include "platform/TPlatform.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace HV50
{

void OpenTheDemoLevelFirst(GameRun& game)
{
    std::ifstream demo("assets/scripts/levels/demo.lua", std::ios::binary);
    game.Replace("scripts/levels/harbour.lua", std::string(std::istreambuf_iterator<char>(demo), {}));
}

TWindow* FindOnTop(const char* name)
{
    TModalWindow* top = TPlatform::GetInstance()->GetWindowManager()->GetTopModal();
    return top ? top->FindChild(name, -1) : nullptr;
}

CTimer* FindTimer()
{
    // The level's modal window holds it, under the pause dialog too.
    TWindow* root = TPlatform::GetInstance()->GetWindowManager()->GetRootWindow();
    TWindow* window = root ? root->FindChild("Timer", -1) : nullptr;
    return window && window->IsKindOf(CTimer::ClassId()) ? static_cast<CTimer*>(window) : nullptr;
}

bool OpenLevel(GameRun::Scenario& scenario, const char* script)
{
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 30, "the main menu"))
        return false;
    scenario.Do([&] { EXPECT_TRUE(GameRun::RunLua(std::string("StartGame('") + script + "')")); });
    return PageIntoTheLevel(scenario);
}

bool PageIntoTheLevel(GameRun::Scenario& scenario)
{
    // The intro's pages, then the tutorial.
    for (;;)
    {
        if (!scenario.WaitUntil([] { return FindOnTop("convNext") || FindOnTop("tutorialOk"); }, 120,
                                "the intro conversation or the tutorial"))
            return false;
        bool tutorial = false;
        scenario.Do(
            [&]
            {
                tutorial = FindOnTop("tutorialOk") != nullptr;
                GameRun::ClickOn(tutorial ? "tutorialOk" : "convNext");
            });
        scenario.Wait(3);
        if (tutorial)
            break;
    }
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "fadeWindow"; }, 30, "the level"))
        return false;
    // The fade-in.
    return scenario.Wait(40);
}

namespace
{

CGameWindow* FindLevelWindow(TWindow* window)
{
    if (window->IsKindOf(CGameWindow::ClassId()))
        return static_cast<CGameWindow*>(window);
    // The hidden-object game answers to its own class only.
    if (window->IsKindOf(CHiddenObjectGame::ClassId()))
        return static_cast<CHiddenObjectGame*>(window);
    for (auto it = window->GetChildren().Begin(); it != window->GetChildren().End(); ++it)
        if (CGameWindow* found = FindLevelWindow(*it))
            return found;
    return nullptr;
}

} // namespace

CGameWindow* CurrentLevelWindow()
{
    TWindow* root = TPlatform::GetInstance()->GetWindowManager()->GetRootWindow();
    return root ? FindLevelWindow(root) : nullptr;
}

std::string NextScreen(const std::string& playing)
{
    const std::string top = GameRun::TopModalName();
    if (top == "outro")
        return top;
    // The next level opens under the fade's own dialog, which then reveals it.
    if (const CGameWindow* level = CurrentLevelWindow())
        return level->GetLevelName() == playing.c_str() ? "" : level->GetLevelName().c_str();
    CGameApplication* game = GetGameApplication();
    return top == "fadeWindow" && game ? game->GetProgress().currentLevel.c_str() : "";
}

std::vector<std::string> ReadTheOutro(GameRun::Scenario& scenario, std::string& next)
{
    std::string playing;
    scenario.Do(
        [&]
        {
            const CGameWindow* level = CurrentLevelWindow();
            playing = level ? level->GetLevelName().c_str() : "";
        });
    std::vector<std::string> pages;
    next.clear();
    while (scenario.WaitUntil([&] { return !NextScreen(playing).empty() || FindOnTop("convNext"); }, 120,
                              "the outro or the next screen") &&
           scenario.Do([&] { next = NextScreen(playing); }) && next.empty())
    {
        scenario.Do(
            [&]
            {
                pages.push_back(static_cast<TText*>(FindOnTop("convTxt"))->GetText().c_str());
                GameRun::ClickOn("convNext");
            });
        scenario.Wait(3);
    }
    return pages;
}

CGameBoard* OpenMosaicLevel(GameRun::Scenario& scenario)
{
    if (!OpenLevel(scenario, "scripts/levels/mosaic.lua"))
        return nullptr;
    CGameBoard* board = nullptr;
    scenario.WaitUntil(
        [&]
        {
            TWindow* window = FindOnTop("mosaic");
            if (GameRun::TopModalName() == "fadeWindow" && window && window->IsKindOf(CTileRotate::ClassId()))
                board = static_cast<CTileRotate*>(window)->GetBoard();
            return board != nullptr;
        },
        1, "the level's board");
    return board;
}

} // namespace HV50
