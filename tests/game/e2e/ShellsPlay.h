#pragma once

#include "tests/game/e2e/LevelScenario.h"

namespace HV50
{

// The shell beach from the faded-in level (or any moment of its play) to its hand-over: the
// board has no end of its own, so the tide's countdown is waited out with the clock moved on a
// countdown step each frame, then the level is left.
bool PlayShells(GameRun::Scenario& scenario, LevelEnding* ending = nullptr);

} // namespace HV50
