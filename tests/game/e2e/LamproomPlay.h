#pragma once

#include "tests/game/e2e/GameRun.h"

#include <string>

namespace HV50
{

// The lamp room, the last level, played from the moment it has faded in to the moment its end
// hands over to the next screen: the framed lens (carried up from the workshop, on the bar) set in
// the lamp, the storm locker's list found, the outro read.
bool PlayLamproom(GameRun::Scenario& run);

// Steps, for tests that look between them.
// The item on the bar (the framed lens) held and set in the lamp; waits until the lamp is done.
bool SetTheLensInTheLamp(GameRun::Scenario& run);
// The storm locker opened, its list found, and back in the room.
bool SearchTheStormLocker(GameRun::Scenario& run);

// What the workshop leaves in the player's carried items when the framed lens goes up the stair,
// for a test that starts in the lamp room: the lens's frame, combined with its glass.
void CarryTheFramedLens();
// What the workshop leaves when the player goes up without setting the glass in its frame.
void CarryTheLensInTwoPieces();

} // namespace HV50
