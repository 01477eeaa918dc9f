/*
 * Finds cards by name in the open level's window and presses them where their sprites lie, so no
 * dealt position is assumed. CardCentre and IsCardFound read game objects and run inside a
 * scenario command; PressCard and PlayFlags run on the scenario's thread and issue their own
 * commands.
 */
#include "tests/game/e2e/FlagsPlay.h"

#include "game/adventure/qlCPickableObject.h"
#include "game/minigames/CPairsGame.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

qlCPickableObject* FindCard(const std::string& name)
{
    CPairsGame* game = FindLevelWindow<CPairsGame>("flags");
    if (!game)
        return nullptr;
    for (const auto& object : game->GetObjects())
        if (object->GetName() == name.c_str())
            return object.get();
    return nullptr;
}

} // namespace

bool CardCentre(const std::string& name, int& x, int& y)
{
    qlCPickableObject* card = FindCard(name);
    if (!card)
        return false;
    const qlV3d position = card->GetSpritePosition();
    x = static_cast<int>(position.x);
    y = static_cast<int>(position.y);
    return true;
}

void PressCard(GameRun::Scenario& scenario, const std::string& name)
{
    scenario.Do(
        [&]
        {
            int x = 0;
            int y = 0;
            if (CardCentre(name, x, y))
                GameRun::ClickAt(x, y);
            else
                ADD_FAILURE() << "no card " << name << " in the flags level";
        });
    scenario.Wait(3);
}

bool IsCardFound(const std::string& name)
{
    const qlCPickableObject* card = FindCard(name);
    return card && card->IsFound();
}

bool PlayFlags(GameRun::Scenario& scenario, LevelEnding* ending, int* lastPressFrame)
{
    const std::vector<SceneLayer> layers = ReadSceneLayers("flags");
    // Counts up until the layers have no "a" card for the number: with pick-img1a to pick-img3a, n
    // runs from 1 to 3.
    for (int n = 1; FindSceneLayer(layers, "pick-img" + std::to_string(n) + "a"); ++n)
    {
        const std::string first = "pick-img" + std::to_string(n) + "a";
        bool found = false;
        if (!scenario.Do([&] { found = IsCardFound(first); }))
            return false;
        // Presses made before the call may have found this pair already.
        if (found)
            continue;
        PressCard(scenario, first);
        // Read just before the pair's second card is pressed and overwritten for each pair, so the
        // last one's frame remains.
        if (lastPressFrame)
            *lastPressFrame = scenario.Frame();
        PressCard(scenario, "pick-img" + std::to_string(n) + "b");
    }
    return LeaveTheLevel(scenario, ending);
}

} // namespace HV50
