#pragma once

#include "tests/game/e2e/LevelScenario.h"

#include <functional>

namespace HV50
{

// The keeper's sea chest from the faded-in level to its hand-over: each key is dragged from where
// it lies onto its own lock, in their order; after each drop the check, when given, runs with the
// key's number before the unlock has played.
bool PlayChest(GameRun::Scenario& scenario, LevelEnding* ending = nullptr,
               const std::function<void(int key)>& afterDrop = {});
// Drags the numbered key from its place in the manifest onto the numbered lock.
void DropKey(GameRun::Scenario& scenario, int key, int lock);

} // namespace HV50
