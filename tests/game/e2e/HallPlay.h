#pragma once

#include "tests/game/e2e/GameRun.h"

#include <string>

namespace HV50
{

// The lighthouse hall, act 1, played from the moment it has faded in to the moment its end hands
// over to the next screen, in two parts: the play-through quits and resumes between them.
// Up to the cupboard done: the oil can taken, the cupboard opened, its screwdriver taken and its
// pantry list found, both items on the bar and the hall's main scene showing again.
bool PlayHallToTheCupboard(GameRun::Scenario& run);
// The rest: the oil can frees the hinge, the screwdriver the latch, the cabinet opens; the rope
// taken, the shelf's list found, the outro read.
bool PlayHallAfterTheCupboard(GameRun::Scenario& run);
bool PlayHallActOne(GameRun::Scenario& run);

} // namespace HV50
