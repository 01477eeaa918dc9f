#pragma once

#include "tests/game/e2e/LevelScenario.h"

#include <functional>

namespace HV50
{

class qlCPickableObject;

// A tile's turn from upright in quarters, 0 to 3.
int QuarterTurns(const qlCPickableObject& tile);

// The stair window's tile rotation from the faded-in level to its hand-over: every tile is
// clicked until it stands upright, cell by cell; after each cell the check, when given, runs
// with the cell (on the scenario's thread). The ending, when given, records the level's end.
bool PlayMosaic(GameRun::Scenario& scenario, LevelEnding* ending = nullptr,
                const std::function<void(int x, int y)>& afterCell = {});

} // namespace HV50
