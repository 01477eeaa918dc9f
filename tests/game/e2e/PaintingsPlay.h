#pragma once

#include "tests/game/e2e/GameRun.h"

#include <map>
#include <string>
#include <vector>

namespace HV50
{

class CSpotTheDifference;

// The gallery (spot the difference) in the running game.

// A layer of the gallery's scene on the screen, from the manifest demogen wrote beside it.
struct PaintingsLayer
{
    int centreX = 0;
    int centreY = 0;
};
std::map<std::string, PaintingsLayer> ReadPaintingsLayers();
// The gallery's level window below the top modal window, or null.
CSpotTheDifference* FindPaintings();

// What the play saw on the way.
struct PaintingsPlayed
{
    // How many times the reward screen came up.
    int rewardScreens = 0;
    // The pages of the conversation the reward screen handed over to.
    std::vector<std::string> outroPages;
};

// Plays the gallery from the moment it has faded in until it has handed over to the next screen:
// reads an intro conversation still open to its end, then, once input is free, presses the "a" layer of every difference not found yet, then waits for the
// reward screen and pages the conversation after it until the level window is gone. False after
// a failure.
bool PlayPaintings(GameRun::Scenario& scenario, PaintingsPlayed* played = nullptr);

} // namespace HV50
