#pragma once

#include "tests/game/e2e/GameRun.h"

namespace HV50
{

// The keeper's workshop, played from the moment it has faded in to the moment its end hands over
// to the next screen, in a game that carries the rope from the hall: the rope rigs the pulley,
// the crate goes up, the lens frame and the lens glass are taken and combined on the bar into
// the framed lens, the tool rack's list is found and the outro read.
bool PlayWorkshop(GameRun::Scenario& run);

// Its two parts: up to the framed lens on the bar, and the rest.
bool PlayWorkshopToTheFramedLens(GameRun::Scenario& run);
bool PlayWorkshopAfterTheFramedLens(GameRun::Scenario& run);

} // namespace HV50
