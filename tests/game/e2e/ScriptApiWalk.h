#pragma once

#include "tests/game/e2e/GameRun.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>

struct lua_State;

namespace HV50
{

// The walk over a script state's functions, written in Lua and run in the state under test. It
// finds every function among the state's globals (so a function bound later is called too), and
// lists a call of each with every argument list of a table of hostile values. FuzzStep() makes the
// next call and FuzzSteps(n) the next n; each counts its call before making it, so a call that is
// stopped, fails or waits leaves the walk going on. gFuzzCalls holds the number of calls, gFuzzNext
// the next one's. A state without messages takes another userdata of its own in their place.
extern const char kScriptApiWalker[];

// How far a walk may leave the scripts' account (ScriptMemoryAccount) above where it stood before
// the walk: the garbage of the last calls, never what a call kept.
constexpr std::size_t kWalkAccountSlack = std::size_t{16} << 20;

// A global number of the state (0 when it is not one).
int GlobalIntOf(lua_State* state, const char* name);
// The same in the window script's state.
int GlobalInt(const char* name);
// Runs the text on the window script's main stack, outside the coroutine of its message loop, so
// that a call that waits or is stopped ends there and the loop runs on.
void RunOnMainStack(const char* text);

// What the walk made: the calls it listed and those made.
struct WalkCount
{
    int calls = 0;
    int made = 0;
};

// Sets the walk up in the window script's state, watches the calls and makes them all on its main
// stack, 40 a frame. False when the game ended first.
bool WalkTheWindowScript(GameRun::Scenario& run, WalkCount& count);
// Collects the window script's garbage and answers the kilobytes its state then holds.
int WindowScriptKilobytes();

// Lets frames pass while the walk goes on: once a frame, the slice makes some calls and answers
// how many calls are made in all. Ends once they reach the calls; false when the game ended first.
bool WalkFrameByFrame(GameRun::Scenario& run, int calls, const std::function<int()>& slice);

// Runs each test with the script limits on a clock of its own, which stands still until
// WatchCalls(true).
class ScriptWalkTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};
// From then each look of the limits' watcher finds the clock past the time limit, so a call that
// loops is stopped after a look or two; false stops the clock again.
void WatchCalls(bool watching);

} // namespace HV50
