/*
 * Calls a script state's functions with hostile arguments, a slice each frame, under a clock that
 * the tests move. The Lua text builds the list of calls inside the state and keeps its place in
 * gFuzzNext, which the C++ side reads back to learn how far the walk has come. The clock stands
 * still while the list is built and runs only during the calls, so the watch must be switched on
 * after the set-up and off before other scripts run.
 */
#include "tests/game/e2e/ScriptApiWalk.h"

#include "core/ui/TScriptLimits.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"

#include <atomic>
#include <lua.hpp>

namespace HV50
{
namespace
{

std::atomic<std::int64_t> g_scriptTime = 0;
std::atomic<std::int64_t> g_scriptStep = 0;

// Each reading moves the time on by the step, so a step of 0 freezes it.
std::int64_t ScriptClock()
{
    return g_scriptTime += g_scriptStep;
}

} // namespace

// The names are sorted because pairs has no fixed order, and a walk taken on in a new state needs
// the same call under the same number. The 25 values give three argument lists each, which with
// the empty list and the one led by nil makes 77 calls a function. Each list carries its length n,
// so that unpack passes a nil too. The functions are fetched at set-up, so a call that overwrites
// a global does not change what later steps call.
const char kScriptApiWalker[] = R"(
-- Functions that end the game, leave their state or wait by design (and the walk's own): the walk
-- would end with them. Done ends an effect.
local leave = {
  StartGame = true, StartNewGame = true, QuitToMainMenu = true, QueryJumpToMenu = true,
  QueryRestartMode = true, ToggleFullScreen = true, DoModal = true, DoMainWindow = true, Pause = true,
  Yield = true, HandleGetMessage = true, WaitForMessage = true, WaitForCloseMessage = true,
  Done = true, FuzzStep = true, FuzzSteps = true,
}
local names, calls = {}, {}
for name, value in pairs(_G) do
  if type(value) == "function" and not leave[name] then names[#names + 1] = name end
end
table.sort(names)

local deep = {}
local t = deep
for i = 1, 10000 do t[1] = {} t = t[1] end
local cyclic = {}
cyclic[1], cyclic.name, cyclic.parent = cyclic, cyclic, cyclic
local function fail() error("a hostile argument fails") end
local function loop() while true do end end
local failing = setmetatable({}, {__index = fail, __newindex = fail, __len = fail, __tostring = fail,
  __eq = fail, __lt = fail, __le = fail, __concat = fail, __call = fail, __unm = fail, __add = fail})
local looping = setmetatable({}, {__index = loop, __newindex = loop, __len = loop, __tostring = loop,
  __call = loop, __concat = loop})
local otherUserdata = CreateNamedMessage and CreateNamedMessage(0, "x") or gParent or false
local values = {
  true, 0 / 0, 1 / 0, -1 / 0, 1e308, -1e308, 2 ^ 63, -1, 0, 0.5, "", string.rep("a", 65536),
  string.rep("b", 1048576), "a\0b", "no window has this name", {}, deep, cyclic, failing, fail,
  function() coroutine.yield() end, coroutine.create(fail), otherUserdata, looping, loop,
}
local arguments = {{n = 0}}
for _, value in ipairs(values) do
  arguments[#arguments + 1] = {n = 1, value}
  arguments[#arguments + 1] = {n = 3, value, value, value}
  arguments[#arguments + 1] = {n = 3, "name", value, {name = value, x = value, w = value, h = value}}
end
arguments[#arguments + 1] = {n = 2, nil, "name"}

for _, name in ipairs(names) do
  local f = _G[name]
  for _, list in ipairs(arguments) do calls[#calls + 1] = {name = name, f = f, list = list} end
end
gFuzzCalls, gFuzzNext = #calls, 1
function FuzzStep()
  local call = calls[gFuzzNext]
  gFuzzNext = gFuzzNext + 1
  if not call then return end
  -- The log names each function as its calls begin, for a call that brings the game down.
  if call.list.n == 0 then _ALERT("fuzz: " .. call.name) end
  pcall(call.f, unpack(call.list, 1, call.list.n))
end
function FuzzSteps(n)
  for i = 1, n do FuzzStep() end
end
)";

int GlobalIntOf(lua_State* state, const char* name)
{
    lua_getglobal(state, name);
    const int value = static_cast<int>(lua_tointeger(state, -1));
    lua_pop(state, 1);
    return value;
}

int GlobalInt(const char* name)
{
    return GlobalIntOf(TWindowManager::Instance()->GetWindowScript()->GetState(), name);
}

void RunOnMainStack(const char* text)
{
    TWindowScript* script = TWindowManager::Instance()->GetWindowScript();
    lua_State* state = script->GetState();
    // Whatever the call leaves above this height is dropped, so thousands of calls cannot pile up
    // on the stack.
    const int top = lua_gettop(state);
    // Asking for two results keeps the call from being handed to the waiting coroutine.
    script->DoLuaString(text, -1, 2);
    lua_settop(state, top);
}

// The slice answers a running total, not its own share: 100 calls at 40 a frame give 40, 80 and
// 100, and the loop ends after three slices.
bool WalkFrameByFrame(GameRun::Scenario& run, int calls, const std::function<int()>& slice)
{
    int made = 0;
    while (made < calls)
    {
        // A frame between the slices lets destroyed windows go and waits end; a call stopped for
        // the time limit leaves its frame's further calls stopped too.
        if (!run.Do([&] { made = slice(); }) || !run.Wait(1))
            return false;
    }
    return true;
}

bool WalkTheWindowScript(GameRun::Scenario& run, WalkCount& count)
{
    run.Do(
        [&]
        {
            // A failed assertion leaves only this lambda: the calls stay 0, and the walk below is
            // skipped.
            ASSERT_TRUE(GameRun::RunLua(kScriptApiWalker));
            count.calls = GlobalInt("gFuzzCalls");
            WatchCalls(true);
        });
    const auto slice = [&]
    {
        // Each step is a chunk of its own, so a stopped call ends only itself. The second
        // condition halts the last slice at the end of the list, where gFuzzNext is one past the
        // calls.
        for (int i = 0; i < 40 && GlobalInt("gFuzzNext") <= count.calls; ++i)
            RunOnMainStack("FuzzStep()");
        return count.made = GlobalInt("gFuzzNext") - 1;
    };
    const bool walked = count.calls > 0 && WalkFrameByFrame(run, count.calls, slice);
    // A frame after the watch ends, so that the caller's next calls do not meet a frame's time
    // that a stopped call used up.
    return run.Do([] { WatchCalls(false); }) && run.Wait(1) && walked;
}

int WindowScriptKilobytes()
{
    // The number comes back through a global; should the first such run fail, it is unset and the
    // answer is 0.
    GameRun::RunLua("collectgarbage('collect') gFuzzKilobytes = collectgarbage('count')");
    return GlobalInt("gFuzzKilobytes");
}

void ScriptWalkTest::SetUp()
{
    // The clock's values outlive a test, and one that ended early may have left the step running.
    g_scriptTime = 0;
    g_scriptStep = 0;
    TScriptLimits::SetClock(&ScriptClock);
}

void ScriptWalkTest::TearDown()
{
    TScriptLimits::SetClock(nullptr);
}

void WatchCalls(bool watching)
{
    // Two readings pass the limit: with 10000 ms the step is 5001, and the second look finds 10002
    // gone.
    g_scriptStep = watching ? TScriptLimits::DefaultTimeLimitMs / 2 + 1 : 0;
}

} // namespace HV50
