#pragma once

#include "tests/game/e2e/GameRun.h"

#include <string>

namespace HV50
{

// What a test reads on the way through the hall's second act.
struct HallActTwoSeen
{
    std::string keyCardText;     // the telegram card's description
    int keyCardImageWidth = 0;   // the size of the card's picture
    int keyCardImageHeight = 0;
    bool keyFoundAfterCard = false;
    bool keyOnTheBar = false;    // the brass key taken went onto the bar
    std::string doorTipWithTheKeyCarried; // the locked door's tip, clicked with the key on the bar
    bool doorOpened = false;     // the key used on the gallery door unlocked it
    int rechargeAfterBonus = 0;  // the lamp's recharge interval once the moth is taken, in ms
    bool bonusFound = false;
    std::string nextLevel;       // the level the act's end or the exit's fade asks for
    bool outroShown = false;     // a conversation opened between the exit and the hall's end
};

// What the hall's act 1 leaves in the player's progress when it ends in its shelf's close-up: the
// hall opened with it plays act 2.
constexpr char kHallActOneDone[] = "c1 subScenesStart  act1  0, subScenesActEnd  subScenesRunEnd ";

// The lighthouse hall, act 2 (the storm), from the moment it has faded in: the ferry's telegram and
// its card, the brass key on the stair taken to the bar, the hint lamp used and the moth taken to
// recharge it, and the key used on the gallery door.
bool TakeTheKeyAndTheMoth(GameRun::Scenario& run, HallActTwoSeen& seen);
// Then the lit doorway behind the unlocked door, which leaves the hall for the gallery with the act still open.
bool TakeTheStair(GameRun::Scenario& run, HallActTwoSeen& seen);
// The whole act: the telegram, the key, the moth and the door, the storm locker's find list, and the act's closing line,
// which hands over to the gallery.
bool PlayHallActTwo(GameRun::Scenario& run, HallActTwoSeen* seen = nullptr);

} // namespace HV50
