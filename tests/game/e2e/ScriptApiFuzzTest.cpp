// Every function of the menu's script state, Lua's own and the engine's, called with hostile arguments: each
// call is a script call of its own, watched by the script limits, and none may crash the game,
// hang it or leave it holding memory. The functions are found by walking the state's globals, so
// a function bound later is called too without a change here.
#include "platform/TPlatform.h"
#include "tests/game/e2e/GameRun.h"
#include "tests/game/e2e/ScriptApiWalk.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class ScriptApiFuzz : public ScriptWalkTest
{
};

TEST_F(ScriptApiFuzz, EveryEngineFunctionOfTheMenuStateTakesHostileArgumentsAndTheGameRunsOn)
{
    GameRun game;
    WalkCount count;
    int luaKilobytes = 0;
    const int code = game.Run(
        [&](GameRun::Scenario& run)
        {
            if (!run.WaitUntil([] { return GameRun::TopModalName() == "mainmenu"; }, 120, "the main menu"))
                return;
            if (!WalkTheWindowScript(run, count))
                return;
            run.Do(
                [&]
                {
                    luaKilobytes = WindowScriptKilobytes();
                    TPlatform::Exit(0);
                });
        },
        1000000);
    EXPECT_EQ(code, 0) << game.Log().substr(0, 20000);
    EXPECT_GT(count.calls, 5000);
    EXPECT_GE(count.made, count.calls);
    // What the calls made is given back: the state holds what the menu and the walk's own
    // arguments (a 1 MiB text among them) take.
    EXPECT_GT(luaKilobytes, 0);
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
            run.Do([] { WatchCalls(true); });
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
                    WatchCalls(false);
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
