#pragma once

#include "tests/game/e2e/LevelScenario.h"

#include <functional>

namespace HV50
{

// The lamp's clockwork from the faded-in level to its hand-over. The gears are linked: a click
// turns its gear on and the next one back, so the gears are set upright in order, each clicked
// at the manifest's point until it stands, and the last follows. Once the chain is seen solved
// the check, when given, runs.
bool PlayGears(GameRun::Scenario& scenario, LevelEnding* ending = nullptr, const std::function<void()>& solved = {});

} // namespace HV50
