/*
 * Solves the clockwork by feedback instead of a fixed number of clicks: a gear's rotation is read
 * from the running level before each click, and the next gear's turn comes once it reads upright.
 * Reads and clicks run as commands on the game's thread, the loop on the scenario's.
 */
#include "tests/game/e2e/GearsPlay.h"

#include "game/adventure/qlCPickableObject.h"
#include "game/minigames/CTileRotateChain.h"

#include <cmath>

namespace HV50
{
namespace
{

// A click's quarter turn takes 450 ms.
constexpr int kTurnFrames = 450 / 16 + 2;

// 0 also stands for a missing level or gear, which the caller takes as upright.
float GearRotation(const std::string& name)
{
    if (CTileRotateChain* chain = FindLevelWindow<CTileRotateChain>("gears"))
        for (const auto& object : chain->GetObjects())
            if (object->GetName() == name.c_str())
                return object->GetRotation();
    return 0.0f;
}

} // namespace

bool PlayGears(GameRun::Scenario& scenario, LevelEnding* ending, const std::function<void()>& solved)
{
    const std::vector<SceneLayer> layers = ReadSceneLayers("gears");
    // Looks one gear ahead, so the last is never clicked: with five gears n runs from 1 to 4.
    for (int n = 1; FindSceneLayer(layers, "pick-gear" + std::to_string(n + 1)); ++n)
    {
        const std::string name = "pick-gear" + std::to_string(n);
        const SceneLayer* gear = FindSceneLayer(layers, name);
        for (int click = 0; click < 8; ++click)
        {
            float rotation = 0.0f;
            if (!scenario.Do([&] { rotation = GearRotation(name); }))
                return false;
            if (std::fabs(rotation) <= CTileRotateChain::kRadiansPerDegree)
                break;
            scenario.Do([&] { GameRun::ClickAt(gear->clickX, gear->clickY); });
            // 450 / 16 + 2 is 30 frames, or 480 ms, so the turn is over before the rotation is
            // read again.
            scenario.Wait(kTurnFrames);
        }
    }
    // A wait ends at the first boundary its condition holds at.
    if (!scenario.WaitUntil(
            []
            {
                CTileRotateChain* chain = FindLevelWindow<CTileRotateChain>("gears");
                return chain && chain->GetSolvedTime() != 0;
            },
            60, "the solved chain"))
        return false;
    if (solved)
        solved();
    return LeaveTheLevel(scenario, ending);
}

} // namespace HV50
