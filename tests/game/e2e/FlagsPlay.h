#pragma once

#include "tests/game/e2e/LevelScenario.h"

#include <string>

namespace HV50
{

// The signal flags' pairs from the faded-in level to its hand-over: every pair not yet found is
// turned up card by card where the cards were dealt. The frame of the last press and the level's
// end are recorded where asked.
bool PlayFlags(GameRun::Scenario& scenario, LevelEnding* ending = nullptr, int* lastPressFrame = nullptr);
// One press on the card of that layer name ("pick-img3a"), then the frames its turn takes.
void PressCard(GameRun::Scenario& scenario, const std::string& name);
// Where the card of that layer name lies on the screen (its centre); false while no flags level
// is open.
bool CardCentre(const std::string& name, int& x, int& y);
// Whether the card of that layer name is found.
bool IsCardFound(const std::string& name);

} // namespace HV50
