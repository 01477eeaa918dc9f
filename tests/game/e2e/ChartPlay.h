#pragma once

#include "tests/game/e2e/LevelScenario.h"

#include <functional>

namespace HV50
{

// The torn sea chart's flipsaw from the faded-in level to its hand-over, by selection sort: each
// cell in turn takes its own tile from wherever it lies, two clicks a swap. After each swap the
// check, when given, runs with the cell filled; once the chart is seen solved, the other one.
bool PlayChart(GameRun::Scenario& scenario, LevelEnding* ending = nullptr,
               const std::function<void(int x, int y)>& afterSwap = {}, const std::function<void()>& solved = {});

} // namespace HV50
