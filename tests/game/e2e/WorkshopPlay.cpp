/*
 * Plays the workshop scene with clicks on places read from its scene manifest. The play is cut in
 * two at the framed lens, and the second part counts on the state the first leaves on the same
 * scenario. Each part is one && chain: a step that fails ends it, and its false goes back to the
 * caller.
 */
#include "tests/game/e2e/WorkshopPlay.h"

#include "game/adventure/CHiddenObjectGame.h"
#include "tests/game/e2e/InventoryPlay.h"

namespace HV50
{
namespace
{

const std::vector<ManifestLayer>& WorkshopLayers()
{
    // Read at the first call and kept from then on, so both parts work from one reading.
    static const std::vector<ManifestLayer> layers = ReadSceneManifest("find/workshop");
    return layers;
}

// The layers with the empty lens frame clicked in its middle, where the wall shows through it.
std::vector<ManifestLayer> FrameClickedInItsMiddle(std::vector<ManifestLayer> layers)
{
    // The list came in by value, so the one WorkshopLayers keeps stays as it was read.
    for (ManifestLayer& layer : layers)
        if (layer.name == "inv-lens-glass-frame")
        {
            layer.x = layer.centreX;
            layer.y = layer.centreY;
        }
    return layers;
}

} // namespace

bool PlayWorkshopToTheFramedLens(GameRun::Scenario& run)
{
    const auto& layers = WorkshopLayers();
    return run.WaitUntil([] { return FindBarItem("inv-rope") != nullptr; }, 30, "the carried rope on the bar") &&
           UseItemOnMask(run, layers, "inv-rope", "pre-rope-pulley") &&
           TakeItem(run, FrameClickedInItsMiddle(layers), "inv-lens-glass-frame") &&
           TakeItem(run, layers, "inv-lens-glass") &&
           CombineBarItems(run, "inv-lens-glass", "inv-lens-glass-frame");
}

bool PlayWorkshopAfterTheFramedLens(GameRun::Scenario& run)
{
    const auto& layers = WorkshopLayers();
    return EnterSubScene(run, layers, "subH1-rack", 1) && FindTheListedObjects(run) &&
           LeaveThroughTheOutro(run);
}

bool PlayWorkshop(GameRun::Scenario& run)
{
    return PlayWorkshopToTheFramedLens(run) && PlayWorkshopAfterTheFramedLens(run);
}

} // namespace HV50
