#include "tests/game/e2e/HallPlay.h"

#include "game/adventure/CHiddenObjectGame.h"
#include "game/adventure/qlCPickableObject.h"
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

qlCPickableObject* FindSceneObject(const std::string& name)
{
    if (CHiddenObjectGame* scene = RunningScene())
        for (const auto& object : scene->GetObjects())
            if (object->GetName().c_str() == name)
                return object.get();
    return nullptr;
}

bool PlayHallToTheCupboard(GameRun::Scenario& run)
{
    const auto& layers = HallLayers();
    if (!TakeItem(run, layers, "act1-inv-oilcan") || !EnterSubScene(run, layers, "act1-sub1-cupboard", 1) ||
        !TakeItem(run, layers, "act1-inv-screwdriver"))
        return false;
    // The cupboard has nothing more and closes by itself.
    return run.WaitUntil(InMainScene, 60, "back from the cupboard");
}

bool UseItemOnMask(GameRun::Scenario& run, const std::string& itemName, const std::string& maskLayer)
{
    const std::string mask = maskLayer.substr(maskLayer.find("pre-"));
    return HoldBarItem(run, itemName) && ClickLayer(run, HallLayers(), maskLayer) &&
           run.WaitUntil(
               [&]
               {
                   qlCPickableObject* object = FindSceneObject(mask);
                   return object && object->IsFound();
               },
               120, mask + " done");
}

bool PlayHallAfterTheCupboard(GameRun::Scenario& run)
{
    const auto& layers = HallLayers();
    if (!run.WaitUntil(InMainScene, 30, "the hall's main scene") ||
        !UseItemOnMask(run, "inv-oilcan", "act1-pre-oilcan-hinge") ||
        !UseItemOnMask(run, "inv-screwdriver", "act1-pre-screwdriver-latch") ||
        !TakeItem(run, layers, "act1-inv-rope") || !EnterSubScene(run, layers, "act1-subH2-shelf", 2) ||
        !FindTheListedObjects(run, layers))
        return false;
    return LeaveThroughTheOutro(run);
}

bool PlayHallActOne(GameRun::Scenario& run)
{
    return PlayHallToTheCupboard(run) && PlayHallAfterTheCupboard(run);
}

} // namespace HV50
