#pragma once

#include "tests/game/e2e/LevelScenario.h"

namespace HV50
{

// The lighthouse door's sliding squares from the faded-in level to its hand-over: the shortest
// way to the solved door is found breadth first and its slides clicked one after the other,
// each after the last has ended. The number of slides is recorded where asked.
bool PlayDoorPuzzle(GameRun::Scenario& scenario, LevelEnding* ending = nullptr, int* slides = nullptr);

} // namespace HV50
