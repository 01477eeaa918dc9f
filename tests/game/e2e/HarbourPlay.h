#pragma once

#include "tests/game/e2e/LevelScenario.h"

#include <functional>
#include <string>
#include <vector>

namespace HV50
{

// What a test looks at while the harbour is played; every part may be left empty. The checks run
// on the scenario's thread.
struct HarbourWatch
{
    // The names of the conversations read on the way (the level's own closing one not among them).
    std::vector<std::string>* conversations = nullptr;
    // Before the crate is opened, with the tutorial's step read if it showed.
    std::function<void(bool tutorialStep)> beforeCrate;
    // A close-up's find list as its labels read, once the close-up is open.
    std::function<void(int subScene, const std::vector<std::string>& labels)> listed;
    // Around each click on a listed object's layer, the second after the find's 800 ms.
    std::function<void(const SceneLayer& layer)> beforeClick;
    std::function<void(const SceneLayer& layer)> afterClick;
    // Once every layer of a label is clicked; last for the close-up's last label.
    std::function<void(const std::string& label, bool last)> afterLabel;
    // On the way into the boat, before its dialogue.
    std::function<void()> intoTheBoat;
};

// The harbour's find list as its labels read in the window tree, counts and all ("coin (2)").
std::vector<std::string> HarbourListLabels();
// From the faded-in harbour into the crate: the tutorial's step, when it shows, is read; the crate
// opens and its dialogue is read. False after a failure.
bool HarbourToTheCrate(GameRun::Scenario& scenario, const HarbourWatch& watch = {});
// The harbour from the faded-in level to its hand-over: the crate and the boat are opened in
// turn and every object of their find lists clicked at the point the scene's manifest gives;
// the close-ups' dialogues and the closing conversation are read.
bool PlayHarbour(GameRun::Scenario& scenario, const HarbourWatch& watch = {}, LevelEnding* ending = nullptr);

} // namespace HV50
