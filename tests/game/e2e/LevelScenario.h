#pragma once

#include "tests/game/e2e/GameRun.h"

#include <string>
#include <vector>

namespace HV50
{

class CGameBoard;
class CGameWindow;
class CTimer;
class TWindow;

// A run whose New game opens the demo level, which stands in for the first level where a test
// needs its Finish and Main menu buttons.
void OpenTheDemoLevelFirst(GameRun& game);
// The named window anywhere below the top modal window, or null.
TWindow* FindOnTop(const char* name);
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
// The tile-rotation level opened so: its board, or null after a failure.
CGameBoard* OpenMosaicLevel(GameRun::Scenario& scenario);

} // namespace HV50
