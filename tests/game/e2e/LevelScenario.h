#pragma once

#include "core/ui/TWindow.h"
#include "tests/game/e2e/GameRun.h"

#include <string>
#include <vector>

namespace HV50
{

class CConversationWindow;
class CGameBoard;
class CGameWindow;
class CTimer;
class TWindow;

// A run whose New game opens the demo level, which stands in for the first level where a test
// needs its Finish and Main menu buttons.
void OpenTheDemoLevelFirst(GameRun& game);
// The named window anywhere below the top modal window, or null.
TWindow* FindOnTop(const char* name);
// The named window anywhere below the root window, or null.
TWindow* FindInGame(const char* name);
// Whether the window and every window it lies in are visible.
bool IsOnShow(const TWindow* window);
// The conversation's Next button on the top modal window while the player can see and press it,
// or null.
TWindow* NextPageButton();
// Whether a "Well done!" panel is on the screen: a mini-game's reward screen, or the panel a
// puzzle's own script shows before its closing lines.
bool RewardOnScreen();
// The running level's play timer, or null.
CTimer* FindTimer();
// From the main menu into the level of the script: starts it as the menu's New game does, pages
// through the intro conversation, closes the tutorial and waits until the level has faded in.
// False after a failure.
bool OpenLevel(GameRun::Scenario& scenario, const char* script);
// The second half of that, once the level has been started: the intro, the tutorial, the fade-in.
bool PageIntoTheLevel(GameRun::Scenario& scenario);
// The level window (the game window) of the level on the screen, or null.
CGameWindow* CurrentLevelWindow();
// What has followed the named level once its end faded it out: "outro" for the game's end screen,
// the next level's name once its level window is open, or the script the fade asked for where that
// opened no level. Empty while the named level is still on.
std::string NextScreen(const std::string& playing);
// Pages through the level's closing conversation until the fade takes the level away, then waits
// for the screen after it: the pages read, and that screen (NextScreen) in next.
std::vector<std::string> ReadTheOutro(GameRun::Scenario& scenario, std::string& next);
// After the named level's hand-over, waits for the screen that follows it (NextScreen) and
// answers it; empty if none came.
std::string WaitForNextScreen(GameRun::Scenario& scenario, const std::string& playing);
// The tile-rotation level opened so: its board, or null after a failure.
CGameBoard* OpenMosaicLevel(GameRun::Scenario& scenario);

// ---- What the levels' play routines share ----

// A layer of a level's scene as demogen wrote it in assets/find/<level>/manifest.txt: its
// sub-scene, its centre and one opaque pixel, on the screen.
struct SceneLayer
{
    std::string name;
    int subScene = 0;
    int centreX = 0;
    int centreY = 0;
    int clickX = 0;
    int clickY = 0;
};
std::vector<SceneLayer> ReadSceneLayers(const std::string& level);
// The layer of that name, or null.
const SceneLayer* FindSceneLayer(const std::vector<SceneLayer>& layers, const std::string& name);
// The level window of that name and class anywhere below the root window, or null.
template <typename Level> Level* FindLevelWindow(const char* name);
// The conversation on the screen, or null.
CConversationWindow* OpenConversation();
// A left click at the centre of the board's cell.
void ClickCell(CGameBoard* board, int x, int y);
// Press, a few moves on the way, release: a drag as the display delivers it.
void Drag(GameRun::Scenario& scenario, int fromX, int fromY, int toX, int toY);
// Pages through the conversation on the screen to its end; its name joins the names when given.
void ReadConversation(GameRun::Scenario& scenario, std::vector<std::string>* names = nullptr);

// What a level's end showed on the way to the next screen.
struct LevelEnding
{
    int rewardFrame = -1;    // the first frame the reward screen was seen at
    int firstPageFrame = -1; // and the first closing page
    std::vector<std::string> conversations; // the closing conversations' names
    std::vector<std::string> pages;         // and their pages' texts
};
// From a level's last move to its hand-over: pages every closing conversation (after the
// reward screen where there is one) until the level's window is no longer on top; the frame
// limit bounds each wait for the next page. False after a failure, and when the level handed over
// without a closing page.
bool LeaveTheLevel(GameRun::Scenario& scenario, LevelEnding* ending = nullptr, int frameLimit = 900);
// The level name of the level window on the screen; empty when none is.
std::string PlayingLevel();
// From a hand-over into the next level: waits for it, pages its opening conversation, closes a
// how-to-play dialog and waits until the level has faded in. False after a failure.
bool EnterTheLevel(GameRun::Scenario& scenario);
// Pages the conversation and closes the tutorial boxes on show until none comes for a while, then
// waits until the level is back on top. False after a failure.
bool ReadThePages(GameRun::Scenario& scenario);

template <typename Level> Level* FindLevelWindow(const char* name)
{
    TWindow* window = FindInGame(name);
    return window && window->IsKindOf(Level::ClassId()) ? static_cast<Level*>(window) : nullptr;
}

} // namespace HV50
