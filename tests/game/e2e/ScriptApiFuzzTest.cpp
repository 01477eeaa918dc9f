// Every function of the menu's script state, Lua's own and the engine's, called with hostile arguments: each
// call is a script call of its own, watched by the script limits, and none may crash the game,
// hang it or leave it holding memory. The functions are found by walking the state's globals, so
// a function bound later is called too without a change here.
#include "core/ui/TScriptLimits.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"

#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// The limits' clock stands still until the walk begins; then each look of the watcher finds it
// past the time limit, so a call that loops is stopped after a look or two.
std::atomic<std::int64_t> g_scriptTime = 0;
std::atomic<std::int64_t> g_scriptStep = 0;

std::int64_t ScriptClock()
{
    return g_scriptTime += g_scriptStep;
}

// The walk, written in the state under test. FuzzStep makes the next call; it counts the call
// before making it, so a call that is stopped, fails or waits leaves the walk going on.
constexpr char kWalker[] = R"(
-- Functions that end the game, leave the menu or wait by design: the walk would end with them.
local leave = {
  StartGame = true, StartNewGame = true, QuitToMainMenu = true, QueryJumpToMenu = true,
  QueryRestartMode = true, ToggleFullScreen = true, DoModal = true, DoMainWindow = true, Pause = true,
  Yield = true, HandleGetMessage = true, WaitForMessage = true, WaitForCloseMessage = true,
  FuzzStep = true,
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
local values = {
  true, 0 / 0, 1 / 0, -1 / 0, 1e308, -1e308, 2 ^ 63, -1, 0, 0.5, "", string.rep("a", 65536),
  string.rep("b", 1048576), "a\0b", "no window has this name", {}, deep, cyclic, failing, fail,
  function() coroutine.yield() end, coroutine.create(fail), CreateNamedMessage(0, "x"), looping, loop,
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
)";

// Runs the text on the menu state's main stack, outside the coroutine of its message loop, so
// that a call that waits or is stopped ends there and the loop runs on.
void RunOnMainStack(const char* text)
{
    TWindowScript* script = TWindowManager::Instance()->GetWindowScript();
    lua_State* state = script->GetState();
    const int top = lua_gettop(state);
    // Asking for two results keeps the call from being handed to the waiting coroutine.
    script->DoLuaString(text, -1, 2);
    lua_settop(state, top);
}

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

int GlobalInt(const char* name)
{
    lua_State* state = TWindowManager::Instance()->GetWindowScript()->GetState();
    lua_getglobal(state, name);
    const int value = static_cast<int>(lua_tointeger(state, -1));
    lua_pop(state, 1);
    return value;
}

class ScriptApiFuzz : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_scriptTime = 0;
        g_scriptStep = 0;
        TScriptLimits::SetClock(&ScriptClock);
    }
    void TearDown() override { TScriptLimits::SetClock(nullptr); }
};

TEST_F(ScriptApiFuzz, EveryEngineFunctionOfTheMenuStateTakesHostileArgumentsAndTheGameRunsOn)
{
    GameRun game;
    int calls = 0;
    int made = 0;
    int luaKilobytes = 0;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 120, "the main menu"))
                return;
            run.Do(
                [&]
                {
                    ASSERT_TRUE(GameRun::RunLua(kWalker));
                    calls = GlobalInt("gFuzzCalls");
                    g_scriptStep = TScriptLimits::DefaultTimeLimitMs / 2 + 1;
                });
            // A frame between the calls of every function lets destroyed windows go and waits end.
            while (made < calls)
            {
                const bool running = run.Do(
                    [&]
                    {
                        for (int i = 0; i < 40 && GlobalInt("gFuzzNext") <= calls; ++i)
                            RunOnMainStack("FuzzStep()");
                        made = GlobalInt("gFuzzNext") - 1;
                    });
                // A call stopped for the time limit leaves its frame's further calls stopped too.
                if (!running || !run.Wait(1))
                    return;
            }
            run.Do(
                [&]
                {
                    g_scriptStep = 0;
                    GameRun::RunLua("collectgarbage('collect') gFuzzKilobytes = collectgarbage('count')");
                    luaKilobytes = GlobalInt("gFuzzKilobytes");
                    TPlatform::Exit(0);
                });
        },
        1000000);
    EXPECT_EQ(code, 0) << game.Log().substr(0, 20000);
    EXPECT_GT(calls, 5000);
    EXPECT_GE(made, calls);
    // What the calls made is given back: the state holds what the menu and the walk's own
    // arguments (a 1 MiB text among them) take.
    EXPECT_LT(luaKilobytes, 16 * 1024);
}

// Loops reached through Lua's own functions and metamethods, run on the menu's main stack as the
// walk's calls are, each in a frame of its own: each is stopped, and the next frame's calls run.
TEST_F(ScriptApiFuzz, LoopsReachedThroughLuasOwnFunctionsAreStoppedAndTheMenuRunsOn)
{
    const char* const shapes[] = {
        "pcall(pcall, setmetatable({}, {__call = function() while true do end end}))",
        "xpcall(setmetatable({}, {__call = function() while true do end end}), function(m) while true do end "
        "end)",
        "pcall(coroutine.wrap(function() pcall(setmetatable({}, {__call = function() while true do end "
        "end})) end))",
        "pcall(pcall, coroutine.wrap(function() setmetatable({}, {__call = function() while true do end "
        "end})() end))",
        "local t = setmetatable({}, {__index = function() while true do end end}) pcall(pcall, function() "
        "return t.x end)",
        "local t = setmetatable({}, {__newindex = function() while true do end end}) pcall(pcall, function() "
        "t.x = 1 end)",
        "local m = {__eq = function() while true do end end} pcall(pcall, function() return setmetatable({}, "
        "m) == setmetatable({}, m) end)",
        "pcall(pcall, function() return setmetatable({}, {__concat = function() while true do end end}) .. "
        "'a' end)",
        "pcall(pcall, tostring, setmetatable({}, {__tostring = function() while true do end end}))",
        "pcall(pcall, string.gsub, string.rep('a', 65536), '.', function() while true do end end)",
        "pcall(pcall, string.match, string.rep('a', 2 ^ 21), string.rep('a', 2 ^ 20) .. 'b')",
        "while true do pcall(string.rep, 'ab', 65536) end",
    };
    std::vector<std::string> failures;
    GameRun game;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 120, "the main menu"))
                return;
            run.Do([] { g_scriptStep = TScriptLimits::DefaultTimeLimitMs / 2 + 1; });
            for (const char* shape : shapes)
            {
                int ranAfter = 0;
                const bool running =
                    run.Do([&] { RunOnMainStack((std::string(shape) + " gAfter = 1").c_str()); }) &&
                    run.Wait(1) &&
                    run.Do(
                        [&]
                        {
                            RunOnMainStack("gAfter = 2");
                            ranAfter = GlobalInt("gAfter");
                        });
                if (!running)
                    return;
                if (ranAfter != 2)
                    failures.push_back(shape);
            }
            run.Do(
                [&]
                {
                    g_scriptStep = 0;
                    TPlatform::Exit(0);
                });
        },
        2000);
    EXPECT_EQ(code, 0) << game.Log().substr(0, 20000);
    EXPECT_TRUE(failures.empty()) << "the menu ran no call in the frame after: " << failures.front();
    // Every shape loops until it is stopped: none finishes on its own.
    EXPECT_EQ(static_cast<int>(std::size(shapes)),
              Count(game.Log(), "ran for more than 10 s without waiting; stopped"))
        << game.Log().substr(0, 20000);
}

// A script keeps a function a window bound and calls it after the window has gone: the
// call fails with a script error, and the game runs on.
TEST_F(ScriptApiFuzz, FunctionKeptPastItsWindowFailsWithAScriptError)
{
    bool failed = false;
    GameRun game;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 120, "the main menu"))
                return;
            run.Do(
                []
                {
                    RunOnMainStack("MakeDialog{OptionsWindow{name = 'kept', x = 0, y = 0, w = 100, h = 100}} "
                                   "gKept = SaveVolumes DestroyWindow('kept')");
                });
            run.Wait(2);
            run.Do(
                [&]
                {
                    RunOnMainStack(
                        "local ok, e = pcall(function() gKept() end) gKeptFailed = ok and 0 or 1 _ALERT(e)");
                    failed = GlobalInt("gKeptFailed") == 1;
                    TPlatform::Exit(0);
                });
        },
        2000);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(failed);
    EXPECT_NE(game.Log().find(":1: SaveVolumes: its window has been destroyed"), std::string::npos)
        << game.Log();
}

} // namespace
} // namespace HV50
