/*
 * Plays inventory levels of the running game through clicks, keys and Lua calls, and waits for the
 * answer to each. Manifest layers say where to click: a layer's name without its act prefix is
 * matched to a scene object, and hit tests pick a point that meets it. The lookups start from the
 * window tree and give null when no level runs, so they can be polled. The steps read the game and
 * click inside lambdas passed to Do and WaitUntil, and bring results out through captured locals.
 * The larger steps chain smaller ones with &&, so the first that fails stops the rest.
 */
#include "tests/game/e2e/InventoryPlay.h"

#include "core/ui/TModalWindow.h"
#include "core/ui/TWindowManager.h"
#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/CHiddenObjectGameGUI.h"
#include "game/adventure/InventoryHud.h"
#include "game/adventure/SBarItem.h"
#include "game/adventure/qlCInventoryObject.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/framework/qlISprite.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/LevelScenario.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

namespace HV50
{
namespace
{

// Cuts up to the first dash when a digit follows "act": "act2-inv-key" gives "inv-key", while
// "actor-hat" stays whole. Without a dash, find gives npos, npos + 1 wraps to 0 and the whole name
// comes back.
std::string WithoutAct(const std::string& name)
{
    if (name.rfind("act", 0) == 0 && name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[3])))
        return name.substr(name.find('-') + 1);
    return name;
}

// A point where a click meets the object, searched over its picture's rectangle from the centre
// out, so that whatever covers a part of it is clicked around.
std::optional<qlPoint> PointOnObject(CHiddenObjectGame& scene, qlCPickableObject& object)
{
    const std::shared_ptr<qlISprite> sprite = object.GetSprite();
    if (!sprite)
        return std::nullopt;
    const qlRect rect = sprite->GetRect();
    const int centreX = (rect.left + rect.right) / 2;
    const int centreY = (rect.top + rect.bottom) / 2;
    // Half the longer side and one more: a 40 by 20 rectangle gives 21, so the rings run from 0 to
    // 20 and reach its edges.
    const int reach = std::max(rect.right - rect.left, rect.bottom - rect.top) / 2 + 1;
    for (int ring = 0; ring <= reach; ring += 2)
        for (int dy = -ring; dy <= ring; dy += 2)
            for (int dx = -ring; dx <= ring; dx += 2)
            {
                // Only the border of the square is tested, since smaller rings have covered its
                // inside: ring 2 visits 9 points and tests 8.
                if (std::max(std::abs(dx), std::abs(dy)) != ring)
                    continue;
                // Asks for the topmost object rather than this object's own hit test, so a point
                // under another object is passed over.
                if (ObjectHitAt(scene, centreX + dx, centreY + dy) == &object)
                    return qlPoint(centreX + dx, centreY + dy);
            }
    return std::nullopt;
}

// Where to click the layer's object in the running scene: the manifest's pixel while a click
// there meets an object of the layer's name, else a point on the hit shape of one.
qlPoint PointOnLayer(const ManifestLayer& layer)
{
    CHiddenObjectGame* scene = RunningScene();
    const std::string name = WithoutAct(layer.name);
    if (!scene)
        return qlPoint(layer.x, layer.y);
    if (const qlCPickableObject* hit = ObjectHitAt(*scene, layer.x, layer.y); hit && hit->GetName().c_str() == name)
        return qlPoint(layer.x, layer.y);
    // Names alone do not settle it here: the object must also be enabled and in the layer's
    // sub-scene. One with no free point is passed over for the next of the same name.
    for (const auto& object : scene->GetObjects())
        if (object->GetName().c_str() == name && object->GetSubScene() == layer.subScene && object->IsEnabled())
            if (const std::optional<qlPoint> point = PointOnObject(*scene, *object))
                return *point;
    // With no point found the manifest's pixel is clicked all the same, and it is left to the
    // caller's wait to notice that nothing came of it.
    return qlPoint(layer.x, layer.y);
}

} // namespace

// The object a click at the point meets first: the topmost one whose hit shape holds it.
qlCPickableObject* ObjectHitAt(CHiddenObjectGame& scene, int x, int y)
{
    auto& objects = scene.GetObjects();
    // Walks from the back because the list runs from bottom to top.
    for (auto object = objects.rbegin(); object != objects.rend(); ++object)
    {
        qlPoint at(x, y);
        if ((*object)->HitTest(&at, 1))
            return object->get();
    }
    return nullptr;
}

std::vector<ManifestLayer> ReadSceneManifest(const std::string& folder)
{
    std::vector<ManifestLayer> layers;
    // The path is relative to the working directory. If the file does not open, the loop reads
    // nothing and the result is empty.
    std::ifstream in("assets/" + folder + "/manifest.txt");
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        ManifestLayer layer;
        // The centre comes before the opaque pixel: "lamp 0 100 120 104 118" gives centre 100, 120
        // and click point 104, 118. A line with fewer fields, or with a word where a number
        // belongs, is skipped.
        if (words >> layer.name >> layer.subScene >> layer.centreX >> layer.centreY >> layer.x >> layer.y)
            layers.push_back(layer);
    }
    return layers;
}

// The result points into the vector passed in, so it holds only while that vector lives and is not
// changed.
const ManifestLayer* FindLayer(const std::vector<ManifestLayer>& layers, const std::string& name)
{
    for (const ManifestLayer& layer : layers)
        if (layer.name == name)
            return &layer;
    return nullptr;
}

CHiddenObjectGame* RunningScene()
{
    // Under the new-item show and the pause dialog too.
    TWindow* root = TPlatform::GetInstance()->GetWindowManager()->GetRootWindow();
    TWindow* window = root ? root->FindChild("hiddenObjectGame", -1) : nullptr;
    // The class check comes before the cast, so a window of that name but of another class gives
    // null.
    return window && window->IsKindOf(CHiddenObjectGame::ClassId()) ? static_cast<CHiddenObjectGame*>(window)
                                                                    : nullptr;
}

CHiddenObjectGameGUI* RunningHud()
{
    return dynamic_cast<CHiddenObjectGameGUI*>(FindInventoryHud());
}

// Looks through all sub-scenes and takes the first match, enabled or not, so a mask can still be
// asked about after it is done.
qlCPickableObject* FindSceneObject(const std::string& name)
{
    if (CHiddenObjectGame* scene = RunningScene())
        for (const auto& object : scene->GetObjects())
            if (object->GetName().c_str() == name)
                return object.get();
    return nullptr;
}

SBarItem* FindBarItem(const std::string& itemName)
{
    CHiddenObjectGameGUI* hud = RunningHud();
    if (!hud)
        return nullptr;
    for (const auto& item : hud->GetBarItems())
        if (item->object && item->object->GetName().c_str() == itemName)
            return item.get();
    return nullptr;
}

// An item without an object gives an empty string, so the names keep the same positions as the
// items.
std::vector<std::string> BarItemNames()
{
    std::vector<std::string> names;
    if (CHiddenObjectGameGUI* hud = RunningHud())
        for (const auto& item : hud->GetBarItems())
            names.push_back(item->object ? item->object->GetName().c_str() : "");
    return names;
}

bool StartLevelFromTheMenu(GameRun::Scenario& run, const char* script)
{
    if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 60, "the main menu"))
        return false;
    // The script path is put between single quotes in the Lua call, so it must not contain one
    // itself.
    run.Do([&] { GameRun::RunLua(std::string("StartGame('") + script + "')"); });
    if (!run.WaitUntil([] { return FindOnTop("convNext") != nullptr; }, 200, "the intro"))
        return false;
    return PageConversation(run) &&
           run.WaitUntil([] { return GameRun::TopModalName() == "fadeWindow" && RunningScene(); }, 60,
                         "the level") &&
           run.Wait(40);
}

bool QuitToTheMenu(GameRun::Scenario& run)
{
    run.Do([] { GameRun::PressKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); });
    if (!run.WaitUntil([] { return GameRun::TopModalName() == "pauseDialog"; }, 30, "the pause dialog"))
        return false;
    // The dialog's button and the menu's window share the name "mainmenu": this clicks the button,
    // the wait below looks for the window.
    run.Do([] { GameRun::ClickOn("mainmenu"); });
    return run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 200, "the main menu");
}

bool ClickLayer(GameRun::Scenario& run, const std::vector<ManifestLayer>& layers, const std::string& name)
{
    const ManifestLayer* layer = FindLayer(layers, name);
    if (!layer)
    {
        // Reported here because no wait has run yet that could report it.
        ADD_FAILURE() << "no layer " << name << " in the scene's manifest";
        return false;
    }
    // True says that the click was sent, not that the game answered it; callers wait for the
    // effect themselves. The point is worked out in the same step as the click, from the scene as
    // it stands then.
    return run.Do(
        [&]
        {
            const qlPoint point = PointOnLayer(*layer);
            GameRun::ClickAt(point.x, point.y);
        });
}

// The opening must be waited for first: right after the click the show may not be up yet, and a
// wait for its absence alone would pass at once.
bool WaitOutTheNewItemShow(GameRun::Scenario& run)
{
    return run.WaitUntil([] { return FindOnTop("inventoryPopUp") != nullptr; }, 30, "the new-item show") &&
           run.WaitUntil([] { return FindOnTop("inventoryPopUp") == nullptr; }, 200, "the new-item show to close");
}

bool TakeItem(GameRun::Scenario& run, const std::vector<ManifestLayer>& layers, const std::string& layer)
{
    const std::string item = WithoutAct(layer);
    return ClickLayer(run, layers, layer) && WaitOutTheNewItemShow(run) &&
           run.WaitUntil([&] { return FindBarItem(item) != nullptr; }, 30, item + " on the bar");
}

bool HoldBarItem(GameRun::Scenario& run, const std::string& itemName)
{
    int x = 0;
    int y = 0;
    // A flag of its own, since 0, 0 could not be told from a real position.
    bool onBar = false;
    run.Do(
        [&]
        {
            if (SBarItem* item = FindBarItem(itemName))
            {
                onBar = true;
                x = static_cast<int>(std::lround(item->GetPosition().x));
                y = static_cast<int>(std::lround(item->GetPosition().y));
            }
        });
    if (!onBar)
    {
        ADD_FAILURE() << itemName << " is not on the bar";
        return false;
    }
    run.Do([&] { GameRun::ClickAt(x, y); });
    return run.WaitUntil(
        [&]
        {
            // Looked up afresh at each poll, so no pointer to a bar item is kept from one step to
            // the next.
            SBarItem* item = FindBarItem(itemName);
            return item && item->held;
        },
        10, itemName + " held");
}

bool UseItemOnMask(GameRun::Scenario& run, const std::vector<ManifestLayer>& layers, const std::string& itemName,
                   const std::string& maskLayer)
{
    const std::string mask = WithoutAct(maskLayer);
    // The order matters: the item must be held before the mask is clicked, or the click would be
    // one with an empty hand.
    return HoldBarItem(run, itemName) && ClickLayer(run, layers, maskLayer) &&
           run.WaitUntil(
               [&]
               {
                   qlCPickableObject* object = FindSceneObject(mask);
                   return object && object->IsFound();
               },
               120, mask + " done");
}

bool CombineBarItems(GameRun::Scenario& run, const std::string& heldName, const std::string& otherName)
{
    int x = 0;
    int y = 0;
    bool onBar = false;
    // The other item's place is read before the first is picked up, while both still rest on the
    // bar.
    run.Do(
        [&]
        {
            if (SBarItem* other = FindBarItem(otherName))
            {
                onBar = true;
                x = static_cast<int>(std::lround(other->GetPosition().x));
                y = static_cast<int>(std::lround(other->GetPosition().y));
            }
        });
    if (!onBar)
    {
        ADD_FAILURE() << otherName << " is not on the bar";
        return false;
    }
    // One name gone is enough, so a result that keeps the name of either part still ends the wait.
    return HoldBarItem(run, heldName) && run.Do([&] { GameRun::ClickAt(x, y); }) &&
           run.WaitUntil([&] { return !FindBarItem(heldName) || !FindBarItem(otherName); }, 30,
                         heldName + " combined with " + otherName);
}

bool BackInTheMainScene(GameRun::Scenario& run)
{
    if (!run.WaitUntil([] { return RunningScene() && RunningScene()->GetSubScene() == 0; }, 60,
                       "back in the main scene"))
        return false;
    // Gives the how-to-play dialog time to open, as it is looked for just once below.
    run.Wait(10);
    bool howToPlay = false;
    run.Do(
        [&]
        {
            howToPlay = FindOnTop("tutorialOk") != nullptr;
            if (howToPlay)
                GameRun::ClickOn("tutorialOk");
        });
    return !howToPlay || run.WaitUntil([] { return FindOnTop("tutorialOk") == nullptr; }, 10, "the dialog closed");
}

bool PageConversation(GameRun::Scenario& run)
{
    // Bounds the loop if a page never goes away. With one page turned per click, eleven pages
    // pass, as the twelfth look finds none; a twelfth page fails, since no look follows its click.
    for (int page = 0; page < 12; ++page)
    {
        bool showing = false;
        if (!run.Do([&] { showing = FindOnTop("convNext") != nullptr; }))
            return false;
        if (!showing)
            return true;
        run.Do([] { GameRun::ClickOn("convNext"); });
        run.Wait(4);
    }
    ADD_FAILURE() << "a conversation that does not end";
    return false;
}

bool EnterSubScene(GameRun::Scenario& run, const std::vector<ManifestLayer>& layers, const std::string& opener,
                   int subScene)
{
    if (!ClickLayer(run, layers, opener) ||
        !run.WaitUntil([&] { return RunningScene() && RunningScene()->GetSubScene() == subScene; }, 30,
                       "sub-scene " + std::to_string(subScene)))
        return false;
    // PageConversation takes no conversation on screen as success, so without this pause it could
    // return before the first page opens.
    run.Wait(10);
    return PageConversation(run);
}

bool FindTheListedObjects(GameRun::Scenario& run)
{
    // Collected before the first click, since each find changes what the filter below would match.
    // The pointers are used across later steps, so the scene must keep these objects until the
    // loop ends.
    std::vector<const qlCPickableObject*> wanted;
    run.Do(
        [&]
        {
            CHiddenObjectGame* scene = RunningScene();
            if (!scene)
                return;
            const int subScene = scene->GetSubScene();
            for (const auto& object : scene->GetObjects())
                if (object->GetSubScene() == subScene && object->IsActive() && !object->IsFound() &&
                    object->IsListItem() && object->IsFindable())
                    wanted.push_back(object.get());
        });
    if (wanted.empty())
    {
        ADD_FAILURE() << "the close-up lists nothing to find";
        return false;
    }
    for (const qlCPickableObject* object : wanted)
    {
        bool clicked = false;
        run.Do(
            [&]
            {
                CHiddenObjectGame* scene = RunningScene();
                if (!scene || object->IsFound())
                    return;
                // The point is searched just before each click, because earlier finds may have
                // uncovered or changed what lies there.
                if (const std::optional<qlPoint> point =
                        PointOnObject(*scene, const_cast<qlCPickableObject&>(*object)))
                {
                    GameRun::ClickAt(point->x, point->y);
                    clicked = true;
                }
                else
                    ADD_FAILURE() << "no point of " << object->GetName().c_str() << " takes a click";
            });
        if (!clicked)
            return false;
        run.Wait(52); // the find's effect, 800 ms and a little
    }
    // Three endings count: the level's window is gone, the main scene is back, or a conversation
    // has opened over the close-up.
    const auto done = [] { return !RunningScene() || RunningScene()->GetSubScene() == 0 || FindOnTop("convNext"); };
    // The items found in the close-up are shown on their way to the bar as it ends.
    if (!run.WaitUntil([&] { return done() || FindOnTop("inventoryPopUp"); }, 120, "the close-up done"))
        return false;
    // Reached with the show open or the close-up already done; only the first needs the second,
    // longer wait.
    return done() || run.WaitUntil(done, 300, "the close-up done after its items' show");
}

bool LeaveThroughTheOutro(GameRun::Scenario& run)
{
    // Kept only to compare addresses and never dereferenced, so it does no harm once the window is
    // destroyed.
    const CHiddenObjectGame* level = nullptr;
    run.Do([&] { level = RunningScene(); });
    for (int page = 0; page < 12; ++page)
    {
        bool gone = false;
        if (!run.WaitUntil(
                [&]
                {
                    // Another level's scene counts as gone too, not just the absence of one.
                    gone = RunningScene() != level;
                    return gone || FindOnTop("convNext");
                },
                300, "the outro or the next screen"))
            return false;
        if (gone && page == 0)
            ADD_FAILURE() << "the level ended without its closing line";
        // The page number equals the pages clicked so far: gone at 0 means no closing page showed
        // and gives false, gone at 3 means three were read and gives true.
        if (gone)
            return page > 0;
        run.Do([] { GameRun::ClickOn("convNext"); });
        run.Wait(4);
    }
    ADD_FAILURE() << "an outro that does not end";
    return false;
}

} // namespace HV50
