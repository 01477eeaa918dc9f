#pragma once

#include "tests/game/e2e/GameRun.h"

#include <string>

namespace HV50
{

// What a test reads on the way through the hall's second act.
struct HallActTwoSeen
{
    std::string keyCardText;     // the card's description
    int keyCardImageWidth = 0;   // the size of the card's picture
    int keyCardImageHeight = 0;
    bool keyFoundAfterCard = false;
    int rechargeAfterBonus = 0;  // the lamp's recharge interval once the moth is taken, in ms
    bool bonusFound = false;
    std::string nextLevel;       // the level the exit's fade asks for
    bool outroShown = false;     // a conversation opened between the exit and the hall's end
};

// The lighthouse hall, act 2 (the storm), played from the moment it has faded in to the moment
// the exit up the stair leaves the hall: the brass key on the stair and its card, the hint lamp
// used and the moth taken to recharge it, then the lit doorway to the gallery. The storm locker's
// close-up is left for another visit, so the act is still open when the exit takes the player on.
bool PlayHallActTwo(GameRun::Scenario& run, HallActTwoSeen* seen = nullptr);

} // namespace HV50
