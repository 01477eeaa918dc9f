/*
 * Plays the hall's first act by clicking layers looked up in its scene manifest. The steps of each
 * half are chained with ||, so the first one that fails ends the play with false. The second half
 * needs the oil can and the screwdriver that the first leaves on the bar.
 */
#include "tests/game/e2e/HallPlay.h"

#include "game/adventure/CHiddenObjectGame.h"
#include "tests/game/e2e/InventoryPlay.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

const std::vector<ManifestLayer>& HallLayers()
{
    static const std::vector<ManifestLayer> layers = ReadSceneManifest("find/hall");
    return layers;
}

bool InMainScene()
{
    return RunningScene() && RunningScene()->GetSubScene() == 0;
}

} // namespace

bool PlayHallToTheCupboard(GameRun::Scenario& run)
{
    const auto& layers = HallLayers();
    if (!TakeItem(run, layers, "act1-inv-oilcan") || !EnterSubScene(run, layers, "act1-subH1-cupboard", 1) ||
        !FindTheListedObjects(run))
        return false;
    // Its list done, the cupboard shows the screwdriver on its way to the bar and closes by itself.
    return BackInTheMainScene(run) &&
           run.WaitUntil([] { return FindBarItem("inv-screwdriver") != nullptr; }, 30, "the screwdriver on the bar");
}

bool PlayHallAfterTheCupboard(GameRun::Scenario& run)
{
    const auto& layers = HallLayers();
    // The two halves may be split by a quit and resume, so the main scene is waited for before
    // anything in it is clicked.
    if (!run.WaitUntil(InMainScene, 30, "the hall's main scene") ||
        !UseItemOnMask(run, layers, "inv-oilcan", "act1-pre-oilcan-hinge") ||
        !UseItemOnMask(run, layers, "inv-screwdriver", "act1-pre-screwdriver-latch") ||
        !TakeItem(run, layers, "act1-inv-rope") || !EnterSubScene(run, layers, "act1-subH2-shelf", 2) ||
        !FindTheListedObjects(run))
        return false;
    return LeaveThroughTheOutro(run);
}

bool PlayHallActOne(GameRun::Scenario& run)
{
    return PlayHallToTheCupboard(run) && PlayHallAfterTheCupboard(run);
}

} // namespace HV50
