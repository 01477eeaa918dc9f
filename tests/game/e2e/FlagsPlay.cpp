#include "tests/game/e2e/FlagsPlay.h"

#include "game/adventure/qlCPickableObject.h"
#include "game/minigames/CPairsGame.h"

#include <gtest/gtest.h>

namespace HV50
{

void PressCard(GameRun::Scenario& scenario, const std::string& name)
{
    const std::vector<SceneLayer> layers = ReadSceneLayers("flags");
    const SceneLayer* card = FindSceneLayer(layers, name);
    if (!card)
    {
        scenario.Do([&] { ADD_FAILURE() << "no card " << name << " in the flags' manifest"; });
        return;
    }
    scenario.Do([&] { GameRun::ClickAt(card->centreX, card->centreY); });
    scenario.Wait(3);
}

bool IsCardFound(const std::string& name)
{
    CPairsGame* game = FindLevelWindow<CPairsGame>("flags");
    if (!game)
        return false;
    for (const auto& object : game->GetObjects())
        if (object->GetName() == name.c_str())
            return object->IsFound();
    return false;
}

bool PlayFlags(GameRun::Scenario& scenario, LevelEnding* ending, int* lastPressFrame)
{
    const std::vector<SceneLayer> layers = ReadSceneLayers("flags");
    for (int n = 1; FindSceneLayer(layers, "pick-img" + std::to_string(n) + "a"); ++n)
    {
        const std::string first = "pick-img" + std::to_string(n) + "a";
        bool found = false;
        if (!scenario.Do([&] { found = IsCardFound(first); }))
            return false;
        if (found)
            continue;
        PressCard(scenario, first);
        if (lastPressFrame)
            *lastPressFrame = scenario.Frame();
        PressCard(scenario, "pick-img" + std::to_string(n) + "b");
    }
    return LeaveTheLevel(scenario, ending);
}

} // namespace HV50
