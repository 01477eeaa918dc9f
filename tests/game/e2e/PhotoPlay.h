#pragma once

#include "tests/game/e2e/LevelScenario.h"

#include <functional>
#include <string>

namespace HV50
{

// A piece of the jigsaw as the play routine moves it: where it lay and its home, on the screen.
struct PhotoPiece
{
    std::string name;
    int x = 0;
    int y = 0;
    int homeX = 0;
    int homeY = 0;
};

// The keeper's torn photograph from the faded-in level to its hand-over: the scattered pieces
// overlap in the tray, so the top-most unplaced one is taken next, dragged to its home and
// turned upright by right-clicks while held, then dropped. The check, when given, runs before the
// piece is taken (placed false) and after it is dropped (placed true).
bool PlayPhoto(GameRun::Scenario& scenario, LevelEnding* ending = nullptr,
               const std::function<void(const PhotoPiece& piece, bool placed)>& watch = {});

} // namespace HV50
