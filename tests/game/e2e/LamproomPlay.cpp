/*
 * Plays the lamp room as a chain of scenario steps joined with &&, so the first wait or step that
 * fails ends the play with false. The lens step reads the bar for its item, and both playing steps
 * find their targets in one shared list of manifest layers. For a test that starts in this room,
 * the carrying functions write the player's progress and save it.
 */
#include "tests/game/e2e/LamproomPlay.h"

#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/app/CGameApplication.h"
#include "game/app/GameStartup.h"
#include "tests/game/e2e/InventoryPlay.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

const std::vector<ManifestLayer>& LamproomLayers()
{
    static const std::vector<ManifestLayer> layers = ReadSceneManifest("find/lamproom");
    return layers;
}

bool InMainScene()
{
    return RunningScene() && RunningScene()->GetSubScene() == 0;
}

bool LampLit()
{
    // The found flag of the first object with that name decides; with no scene running, or no such
    // object in it, the lamp counts as unlit.
    if (CHiddenObjectGame* scene = RunningScene())
        for (const auto& object : scene->GetObjects())
            if (object->GetName() == "pre-frame-lamp")
                return object->IsFound();
    return false;
}

} // namespace

bool SetTheLensInTheLamp(GameRun::Scenario& run)
{
    std::vector<std::string> bar;
    run.Do([&] { bar = BarItemNames(); });
    // The step takes its item from the front of the bar without knowing its name, so it needs
    // exactly one: an empty bar has no front, and two items would leave the choice open.
    if (bar.size() != 1)
    {
        ADD_FAILURE() << "the bar holds " << bar.size() << " items, not the framed lens alone";
        return false;
    }
    return run.WaitUntil(InMainScene, 30, "the lamp room") && HoldBarItem(run, bar.front()) &&
           ClickLayer(run, LamproomLayers(), "pre-frame-lamp") &&
           run.WaitUntil(LampLit, 200, "the lamp alight");
}

bool SearchTheStormLocker(GameRun::Scenario& run)
{
    const auto& layers = LamproomLayers();
    return run.WaitUntil(InMainScene, 30, "the lamp room") && EnterSubScene(run, layers, "subH1-locker", 1) &&
           FindTheListedObjects(run);
}

bool PlayLamproom(GameRun::Scenario& run)
{
    return SetTheLensInTheLamp(run) && SearchTheStormLocker(run) && LeaveThroughTheOutro(run);
}

void CarryTheFramedLens()
{
    CGameApplication* game = GetGameApplication();
    ASSERT_NE(game, nullptr);
    game->GetProgress().inventory["find/workshop/frame"] = "inv-lens-glass-frame";
    game->GetProgress().inventory["inv-lens-glass-framecombinedName"] = "inv-lens-frame";
    // Saved as the workshop's end saves it: a level reads the player's state back as it starts.
    game->SaveProgress();
}

void CarryTheLensInTwoPieces()
{
    CGameApplication* game = GetGameApplication();
    ASSERT_NE(game, nullptr);
    game->GetProgress().inventory["find/workshop/glass"] = "inv-lens-glass";
    game->GetProgress().inventory["find/workshop/glass-frame"] = "inv-lens-glass-frame";
    game->SaveProgress();
}

} // namespace HV50
