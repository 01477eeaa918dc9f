/*
 * Takes a scenario from the main menu through a level and on to the screen after it. OpenLevel
 * starts a script and pages its intro, LeaveTheLevel pages the closing conversation,
 * WaitForNextScreen names what follows, and EnterTheLevel picks up the next level. Progress is
 * judged from the window tree: a level counts as on show while the top modal window is named
 * fadeWindow. The window look-ups take no scenario and are called here from inside Do actions and
 * WaitUntil conditions, while the functions that click and wait take the scenario and step it
 * themselves.
 */
#include "tests/game/e2e/LevelScenario.h"

#include "core/ui/TModalWindow.h"
#include "core/ui/TText.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CConversationWindow.h"
#include "game/adventure/CGameWindow.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/app/CGameApplication.h"
#include "game/app/CTimer.h"
#include "game/app/GameStartup.h"
#include "game/minigames/CGameBoard.h"
#include "game/minigames/CTileRotate.h"
#include "platform/TPlatform.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

namespace HV50
{

// The demo script's text goes in under the harbour script's name, so New game needs no change to
// reach it, and the level still reports scripts/levels/harbour.lua as its name. Call it before the
// run starts.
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

TWindow* FindInGame(const char* name)
{
    TWindow* root = TPlatform::GetInstance()->GetWindowManager()->GetRootWindow();
    return root ? root->FindChild(name, -1) : nullptr;
}

// A single hidden ancestor is enough to answer false. Null answers true, because the loop never
// runs, so a caller has to tell a missing window apart itself, as RewardOnScreen does.
bool IsOnShow(const TWindow* window)
{
    for (; window; window = window->GetParent())
        if (!window->HasFlags(TWindow::FlagVisible))
            return false;
    return true;
}

TWindow* NextPageButton()
{
    TWindow* next = FindOnTop("convNext");
    return IsOnShow(next) ? next : nullptr;
}

bool RewardOnScreen()
{
    if (FindInGame("rewardScreen"))
        return true;
    // The puzzle's own panel waits off the screen until it shows.
    const TWindow* panel = FindInGame("wellDone");
    // Visibility alone is not enough, since a waiting panel can be visible yet parked left of the
    // screen: with its left edge at -400 it does not count, at 0 it does.
    return panel && IsOnShow(panel) && panel->GetScreenRect().left >= 0;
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
        // Either button may come first, so each round waits for both. A level without a tutorial
        // box fails here after its last page; ReadThePages is the variant that copes with that.
        if (!scenario.WaitUntil([] { return NextPageButton() || FindOnTop("tutorialOk"); }, 120,
                                "the intro conversation or the tutorial"))
            return false;
        bool tutorial = false;
        scenario.Do(
            [&]
            {
                // The choice is made in the same action as the click, so the window cannot change
                // between them. The tutorial wins if both buttons are there, and closing it ends
                // the loop.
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

// Depth-first search that answers the first match, testing the window itself before its children.
// The hidden-object game needs its own test because its class check does not answer to
// CGameWindow, although the pointer converts to one.
CGameWindow* FindGameWindow(TWindow* window)
{
    if (window->IsKindOf(CGameWindow::ClassId()))
        return static_cast<CGameWindow*>(window);
    // The hidden-object game answers to its own class only.
    if (window->IsKindOf(CHiddenObjectGame::ClassId()))
        return static_cast<CHiddenObjectGame*>(window);
    for (auto it = window->GetChildren().Begin(); it != window->GetChildren().End(); ++it)
        if (CGameWindow* found = FindGameWindow(*it))
            return found;
    return nullptr;
}

} // namespace

CGameWindow* CurrentLevelWindow()
{
    TWindow* root = TPlatform::GetInstance()->GetWindowManager()->GetRootWindow();
    return root ? FindGameWindow(root) : nullptr;
}

// The order of the tests matters. The outro is known by its window name, then an open level window
// decides, and only when there is none does the script in the player's progress count, and then
// only while the fade is on top. The answer is therefore a level name or a script, or empty for
// "nothing new yet".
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
    // The name has to be read before the level is left, because afterwards its window may be gone
    // and NextScreen could not tell the old level from the new one.
    scenario.Do([&] { playing = PlayingLevel(); });
    LevelEnding ending;
    LeaveTheLevel(scenario, &ending, 120);
    next = WaitForNextScreen(scenario, playing);
    return ending.pages;
}

std::string WaitForNextScreen(GameRun::Scenario& scenario, const std::string& playing)
{
    std::string next;
    // The condition stores its answer as it tests it, so next holds the last one: the new screen
    // on success, an empty string when the wait runs out.
    scenario.WaitUntil([&] { return !(next = NextScreen(playing)).empty(); }, 300, "the screen after " + playing);
    return next;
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
            // All three conditions are needed before the cast: the level is on top, the window
            // exists, and it really is a tile rotation. If the wait fails, board stays null and
            // that is the answer.
            if (GameRun::TopModalName() == "fadeWindow" && window && window->IsKindOf(CTileRotate::ClassId()))
                board = static_cast<CTileRotate*>(window)->GetBoard();
            return board != nullptr;
        },
        1, "the level's board");
    return board;
}

std::vector<SceneLayer> ReadSceneLayers(const std::string& level)
{
    std::vector<SceneLayer> layers;
    std::ifstream in("assets/find/" + level + "/manifest.txt");
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        SceneLayer layer;
        // A line counts only if a name and five whole numbers can be read from it in this order.
        // "lamp 0 512 384 500 390" gives a layer, "lamp 0 512" is skipped without a message, and
        // words after the sixth are ignored. A file that cannot be opened gives an empty list.
        if (words >> layer.name >> layer.subScene >> layer.centreX >> layer.centreY >> layer.clickX >>
            layer.clickY)
            layers.push_back(layer);
    }
    return layers;
}

const SceneLayer* FindSceneLayer(const std::vector<SceneLayer>& layers, const std::string& name)
{
    for (const SceneLayer& layer : layers)
        if (layer.name == name)
            return &layer;
    return nullptr;
}

CConversationWindow* OpenConversation()
{
    return FindLevelWindow<CConversationWindow>("Dialogue");
}

void ClickCell(CGameBoard* board, int x, int y)
{
    const qlV3d centre = board->CellCentre(x, y);
    GameRun::ClickAt(static_cast<int>(centre.x), static_cast<int>(centre.y));
}

void Drag(GameRun::Scenario& scenario, int fromX, int fromY, int toX, int toY)
{
    // The pointer is moved to the start before the button goes down, so the press lands on what
    // lies there.
    scenario.Do(
        [=]
        {
            GameRun::Mouse(SDL_MOUSEMOTION, fromX, fromY);
            GameRun::Mouse(SDL_MOUSEBUTTONDOWN, fromX, fromY);
        });
    // The way is cut into four moves, one frame apart. Multiplying before dividing keeps the
    // rounding from adding up: a drag of 10 pixels passes 2, 5 and 7 and ends exactly on 10.
    for (int step = 1; step <= 4; ++step)
    {
        scenario.Wait(1);
        scenario.Do(
            [=] {
                GameRun::Mouse(SDL_MOUSEMOTION, fromX + (toX - fromX) * step / 4,
                               fromY + (toY - fromY) * step / 4);
            });
    }
    // The release gets a frame of its own after the last move, and two more frames pass before the
    // caller goes on.
    scenario.Wait(1);
    scenario.Do([=] { GameRun::Mouse(SDL_MOUSEBUTTONUP, toX, toY); });
    scenario.Wait(2);
}

void ReadConversation(GameRun::Scenario& scenario, std::vector<std::string>* names)
{
    // At most twelve pages are turned, and reaching that limit is not reported as a failure. With
    // no conversation on the screen the first round returns at once and adds no name.
    for (int page = 0; page < 12; ++page)
    {
        std::string name;
        scenario.Do(
            [&]
            {
                CConversationWindow* conversation = OpenConversation();
                name = conversation && NextPageButton() ? conversation->GetConversationName().c_str() : "";
            });
        if (name.empty())
            return;
        if (page == 0 && names)
            names->push_back(name);
        scenario.Do([] { GameRun::ClickOn("convNext"); });
        scenario.Wait(4);
    }
}

// Each round waits for something to happen, notes it in one action on the game's thread, and turns
// the page if there is one. A caller that passes its own ending gets what was seen even when the
// answer is false.
bool LeaveTheLevel(GameRun::Scenario& scenario, LevelEnding* ending, int frameLimit)
{
    LevelEnding seen;
    // Without a caller's ending the notes go to a local one, since the code below relies on them
    // either way: rewardFrame steers the wait and pages decides the result.
    LevelEnding& out = ending ? *ending : seen;
    for (int page = 0; page < 40; ++page)
    {
        if (!scenario.WaitUntil(
                [&]
                {
                    // The reward ends the wait only until its frame is noted. It may stay on the
                    // screen for many frames, and without this test each further round would
                    // return at once and use up the forty.
                    if (out.rewardFrame < 0 && RewardOnScreen())
                        return true;
                    return GameRun::TopModalName() != "fadeWindow" || NextPageButton();
                },
                frameLimit, "the level's end or its next page"))
            return false;
        bool handedOver = false;
        int frame = scenario.Frame();
        scenario.Do(
            [&]
            {
                if (out.rewardFrame < 0 && RewardOnScreen())
                    out.rewardFrame = frame;
                CConversationWindow* conversation = OpenConversation();
                if (!NextPageButton() || !conversation)
                {
                    // No page to turn means one of two things: the level is still on top and only
                    // the reward has shown, so the loop goes on, or another window has taken over
                    // and the level is done.
                    handedOver = GameRun::TopModalName() != "fadeWindow";
                    return;
                }
                if (out.firstPageFrame < 0)
                    out.firstPageFrame = frame;
                const std::string name = conversation->GetConversationName().c_str();
                // Pages of one conversation follow each other under the same name, so the name is
                // added only when it changes: pages from a, a, b give the names a, b.
                if (out.conversations.empty() || out.conversations.back() != name)
                    out.conversations.push_back(name);
                if (TWindow* text = FindOnTop("convTxt"); text && text->IsKindOf(TText::ClassId()))
                    out.pages.push_back(static_cast<TText*>(text)->GetText().c_str());
                GameRun::ClickOn("convNext");
            });
        if (handedOver && out.pages.empty())
            ADD_FAILURE() << "the level ended without its closing line";
        if (handedOver)
            return !out.pages.empty();
        scenario.Wait(3);
    }
    // The failure is raised inside an action because the window tree it prints belongs to the
    // game's thread.
    scenario.Do([] { ADD_FAILURE() << "the level's end never handed over:\n" << GameRun::TopModalTree(); });
    return false;
}

std::string PlayingLevel()
{
    const CGameWindow* level = CurrentLevelWindow();
    return level ? level->GetLevelName().c_str() : "";
}

bool ReadThePages(GameRun::Scenario& scenario)
{
    // Counts the checks in a row that found nothing to click. Any click sets it back to 0, so a
    // dialog that opens a moment after the last page is still caught, and thirty quiet checks, one
    // frame apart, end the loop.
    for (int quiet = 0; quiet < 30;)
    {
        bool clicked = false;
        scenario.Do(
            [&]
            {
                if (NextPageButton())
                {
                    GameRun::ClickOn("convNext");
                    clicked = true;
                }
                else if (FindOnTop("tutorialOk"))
                {
                    GameRun::ClickOn("tutorialOk");
                    clicked = true;
                }
            });
        quiet = clicked ? 0 : quiet + 1;
        if (!scenario.Wait(clicked ? 3 : 1))
            return false;
    }
    return scenario.WaitUntil([] { return GameRun::TopModalName() == "fadeWindow"; }, 30, "the level");
}

bool EnterTheLevel(GameRun::Scenario& scenario)
{
    if (!scenario.WaitUntil([] { return GameRun::TopModalName() == "fadeWindow" && NextPageButton(); }, 300,
                            "the level's opening conversation"))
        return false;
    // The intro's pages, then a new player's how-to-play dialog, which opens a moment after.
    return ReadThePages(scenario);
}

} // namespace HV50
