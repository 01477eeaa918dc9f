/*
 * Solves the chest level by dragging keys onto locks, at positions read from the scene's layers
 * rather than fixed here.
 */
#include "tests/game/e2e/ChestPlay.h"

#include "game/minigames/CMemoryGame.h"

#include <gtest/gtest.h>

namespace HV50
{

void DropKey(GameRun::Scenario& scenario, int key, int lock)
{
    const std::vector<SceneLayer> layers = ReadSceneLayers("chest");
    const SceneLayer* from = FindSceneLayer(layers, "pick-key" + std::to_string(key));
    const SceneLayer* to = FindSceneLayer(layers, "req-lock" + std::to_string(lock));
    if (!from || !to)
    {
        // A missing layer is reported as a test failure and nothing is dragged.
        scenario.Do([&] { ADD_FAILURE() << "key " << key << " or lock " << lock << " is not in the manifest"; });
        return;
    }
    Drag(scenario, from->centreX, from->centreY, to->centreX, to->centreY);
}

bool PlayChest(GameRun::Scenario& scenario, LevelEnding* ending, const std::function<void(int key)>& afterDrop)
{
    const std::vector<SceneLayer> layers = ReadSceneLayers("chest");
    // Keys count up from 1 until the scene has no layer for the next number.
    for (int n = 1; FindSceneLayer(layers, "pick-key" + std::to_string(n)); ++n)
    {
        // An empty action tells whether the run still goes on, which DropKey does not report.
        if (!scenario.Do([] {}))
            return false;
        DropKey(scenario, n, n);
        if (afterDrop)
            afterDrop(n);
        // The unlock animation plays before the next key.
        scenario.Wait(30);
    }
    return LeaveTheLevel(scenario, ending);
}

} // namespace HV50
