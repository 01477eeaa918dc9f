#pragma once

#include "tests/game/e2e/GameRun.h"

#include <string>
#include <vector>

namespace HV50
{

class CHiddenObjectGame;
class CHiddenObjectGameGUI;
class qlCPickableObject;
struct SBarItem;

// What the levels with inventory items need to play them as a player would: the scene's
// manifest (written by demogen beside the scene picture) for where to click, the running scene
// and its HUD, the inventory bar and the new-item show. Every step waits for what the game does in
// answer and is false, with the wait's failure reported, when it does not come.

struct ManifestLayer
{
    std::string name; // the layer's full name, act segment included
    int subScene = 0;
    int x = 0; // an opaque pixel of the layer on the screen
    int y = 0;
    int centreX = 0; // the middle of the layer's rectangle
    int centreY = 0;
};

// The layers of assets/<folder>/manifest.txt, bottom first; empty when it cannot be read.
std::vector<ManifestLayer> ReadSceneManifest(const std::string& folder);
// The first layer of that name, or null.
const ManifestLayer* FindLayer(const std::vector<ManifestLayer>& layers, const std::string& name);

// The running level's scene and its HUD, or null.
CHiddenObjectGame* RunningScene();
CHiddenObjectGameGUI* RunningHud();
// The object a click at the point meets first: the topmost one whose hit shape holds it.
qlCPickableObject* ObjectHitAt(CHiddenObjectGame& scene, int x, int y);
// The running scene's object of that name (without act segment), or null.
qlCPickableObject* FindSceneObject(const std::string& name);
// The bar item showing the item of that name (the object's name without act segment), or null.
SBarItem* FindBarItem(const std::string& itemName);
// The item names on the bar, left to right.
std::vector<std::string> BarItemNames();

// From the main menu into the level of the script as the menu's New game starts one, for a player
// who has finished a level before (so no how-to-play dialog): pages through the intro and waits
// until the level has faded in.
bool StartLevelFromTheMenu(GameRun::Scenario& run, const char* script);
// Escape, the pause dialog's Main menu, and the menu: the level window closes and saves.
bool QuitToTheMenu(GameRun::Scenario& run);

// Clicks the layer's object where a click meets it: the manifest's opaque pixel while nothing
// covers it there, else a point on the object's hit shape.
bool ClickLayer(GameRun::Scenario& run, const std::vector<ManifestLayer>& layers, const std::string& name);
// Waits for the new-item show to open, then for it to close.
bool WaitOutTheNewItemShow(GameRun::Scenario& run);
// Clicks the item's layer and waits until the new-item show has put it on the bar.
bool TakeItem(GameRun::Scenario& run, const std::vector<ManifestLayer>& layers, const std::string& layer);
// Picks the bar item up: it follows the pointer until it is used.
bool HoldBarItem(GameRun::Scenario& run, const std::string& itemName);
// The bar item held and used on the mask's layer; waits until the mask counts as found.
bool UseItemOnMask(GameRun::Scenario& run, const std::vector<ManifestLayer>& layers, const std::string& itemName,
                   const std::string& maskLayer);
// The held bar item clicked on the other one: waits until one item is left of the two.
bool CombineBarItems(GameRun::Scenario& run, const std::string& heldName, const std::string& otherName);
// Enters the sub-scene through its opener and pages through the conversation of a first visit.
bool EnterSubScene(GameRun::Scenario& run, const std::vector<ManifestLayer>& layers, const std::string& opener,
                   int subScene);
// Waits until the scene shows its main scene again after a close-up, and closes the how-to-play
// dialog the level shows when it begins again there for a player who finished no level yet.
bool BackInTheMainScene(GameRun::Scenario& run);
// Pages through the conversation on screen, if one shows.
bool PageConversation(GameRun::Scenario& run);
// Clicks every object the find list of the open close-up still waits for, each on its hit shape,
// then waits until the close-up has closed, after the show of the items found in it.
bool FindTheListedObjects(GameRun::Scenario& run);
// Pages through the level's closing conversation and waits until the level's window is gone; a
// level that goes without a closing page fails.
bool LeaveThroughTheOutro(GameRun::Scenario& run);

} // namespace HV50
