#include "core/ui/TScriptLimits.h"

#include "compat/TerminationSignals.h"
#include "core/ui/LuaMessageUserdata.h"
#include "core/ui/LuaProtectedLookup.h"
#include "core/ui/TLuaTable.h"
#include "core/ui/TScript.h"
#include "core/ui/TScriptTimeBudget.h"
#include "tests/core/ui/ScriptTestSupport.h"

#include <atomic>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>
#include <thread>
#include <utility>

namespace HV50
{
namespace
{

// Each look of the limits' watcher at the clock finds it the step later.
std::atomic<std::int64_t> g_now = 0;
std::atomic<std::int64_t> g_step = 0;
std::atomic<int> g_looks = 0;

std::int64_t SteppingClock()
{
    ++g_looks;
    return g_now += g_step;
}

// Looks(): how many looks the watcher has taken, for scripts that run for a number of them.
int PushLooks(lua_State* state)
{
    lua_pushinteger(state, g_looks);
    return 1;
}

// Runs the work on a thread of its own that draws frames, as the main loop does, so that the
// test's thread keeps a time limit per call.
void OnThreadWithFrames(const std::function<void()>& work)
{
    std::thread(
        [&work]
        {
            TScriptTimeBudget::BeginFrame();
            work();
        })
        .join();
}

// A step after which the watcher stops a call it sees running at two looks in a row.
constexpr std::int64_t Overdue = 11000;

class TScriptLimitsTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        g_now = 0;
        g_step = 0;
        TScriptLimits::SetClock(&SteppingClock);
        TScriptLimits::SetLimits(16u << 20, 10000);
        m_script = std::make_unique<TScript>();
    }
    void TearDown() override
    {
        m_script.reset();
        TScriptLimits::SetClock(nullptr);
        TScriptLimits::SetLimits(TScriptLimits::DefaultMemoryLimit, TScriptLimits::DefaultTimeLimitMs);
        ScriptTest::TearDown();
    }

    // The state still runs scripts, long ones included, and keeps little memory.
    void ExpectUsable()
    {
        g_step = 0;
        EXPECT_EQ(
            Eval(*m_script, "(function() local s = 0 for i = 1, 100000 do s = s + i end return s end)()"),
            "5000050000");
        EXPECT_EQ(Eval(*m_script, "collectgarbage('count') < 2048"), "true");
    }

    std::unique_ptr<TScript> m_script;
};

// A script that never waits is stopped, wherever the loop is: a plain loop (which the JIT would
// compile out of the hook's reach, had the script switched it on), one inside pcall, one in a
// coroutine the script starts, ones that go on in error handlers, which Lua runs with hooks
// blocked for the error the stop raises, and ones inside the library functions that call back
// into the script and catch its errors. No route outlasts the stop, and none keeps the next
// runaway call of the state from being stopped too.
TEST_F(TScriptLimitsTest, ScriptThatRunsPastTheTimeLimitIsStoppedWithItsFileAndLine)
{
    struct TLoopCase
    {
        const char* what;
        const char* source;
        int line;
    } const cases[] = {
        {"while loop", "local x = 1\nwhile true do x = x + 1 end\n", 2},
        {"empty loop", "\n\nwhile true do end\n", 3},
        {"numeric for", "for i = 1, 1e300 do end\n", 1},
        {"caught by pcall", "while true do\n  pcall(function() while true do end end)\nend\n", 2},
        {"in a coroutine", "return function()\n  repeat until false\nend\n", 2},
        {"after jit.on", "jit.on()\nwhile true do end\n", 2},
        {"xpcall whose handler loops",
         "while true do\n  xpcall(function() while true do end end, function() while true do end end)\nend\n",
         2},
        {"xpcall whose handler loops, then returns",
         "xpcall(function()\n  while true do end\nend, function(m)\n  "
         "while true do end\n  return m\nend)\n",
         2},
        {"nested xpcalls",
         "local function loop() while true do end end\nwhile true do\n  xpcall(function() "
         "xpcall(loop, loop) end, loop)\nend\n",
         1},
        {"_ALERT that loops", "_ALERT = function() while true do end end\nwhile true do end\n", 2},
        {"coroutine.wrap under pcall",
         "while true do\n  pcall(coroutine.wrap(function() while true do end end))\nend\n", 2},
        {"coroutine.resume",
         "while true do\n  coroutine.resume(coroutine.create(function() while true do end end))\nend\n", 2},
        {"gsub callback",
         "while true do\n  pcall(string.gsub, 'aaaa', 'a', function() while true do end end)\nend\n", 2},
        {"sort comparator",
         "local t = {3, 2, 1}\nwhile true do pcall(table.sort, t, function() while true do end end) end\n",
         2},
        {"__index",
         "local t = setmetatable({}, {__index = function() while true do end end})\n"
         "while true do pcall(function() return t.x end) end\n",
         1},
        {"__tostring",
         "local t = setmetatable({}, {__tostring = function() while true do end end})\n"
         "while true do pcall(tostring, t) end\n",
         1},
        {"pcall of pcall of a callable table",
         "local t = setmetatable({}, {__call = function()\n  while true do end\nend})\npcall(pcall, t)\n", 2},
        {"load's reader", "while true do\n  pcall(load, function() while true do end end)\nend\n", 2},
        {"load's reader, its result used",
         "local f, e = load(function()\n  while true do end\nend)\nwhile true do end\n", 2},
    };
    int number = 0;
    for (const TLoopCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        m_script = std::make_unique<TScript>();
        const std::string file = "scripts/levels/loop" + std::to_string(++number) + ".lua";
        Assets({{file.c_str(), test.source}});
        ClearLog();
        g_step = Overdue;
        m_script->RunScriptFile(file.c_str());
        EXPECT_TRUE(Logged("TScript: the script at " + file + ":" + std::to_string(test.line) +
                           " ran for more than 10 s without waiting; stopped"))
            << LogText();
        EXPECT_TRUE(Logged("stopped: it ran for more than 10 s without waiting")) << LogText();
        ClearLog();
        EXPECT_FALSE(m_script->DoLuaString("while true do end"));
        EXPECT_TRUE(Logged("ran for more than 10 s without waiting; stopped")) << "the next runaway call";
        ExpectUsable();
    }
}

// The time limit holds for all script calls of a frame together: six calls that loop, in six
// states, hold the frame up for one limit, not six. The call that used it up is stopped; every
// further call of the frame is stopped as it starts, with one log line for all of them; the next
// frame's calls run.
TEST_F(TScriptLimitsTest, LoopingCallsOfOneFrameShareOneTimeLimit)
{
    OnThreadWithFrames(
        [this]
        {
            std::unique_ptr<TScript> effects[6];
            for (auto& effect : effects)
                effect = std::make_unique<TScript>();
            ClearLog();
            g_step = 1000;
            const std::int64_t frameBegun = g_now;
            for (auto& effect : effects)
            {
                EXPECT_FALSE(effect->DoLuaString("while true do end"));
                EXPECT_TRUE(effect->CallWasStopped());
            }
            EXPECT_LT(g_now - frameBegun, 2 * 10000) << "the frame was held up past one limit";
            const std::string log = LogText();
            EXPECT_TRUE(Logged("ran for more than 10 s without waiting; stopped")) << log;
            EXPECT_TRUE(
                Logged("was started when the scripts had used the 10 s they may run between two frames; "
                       "stopped, as is every further script call until the next frame"))
                << log;
            const std::size_t first = log.find("was started when");
            EXPECT_EQ(log.find("was started when", first + 1), std::string::npos)
                << "one line for all of them";

            TScriptTimeBudget::BeginFrame();
            g_step = 0;
            for (auto& effect : effects)
                EXPECT_EQ(
                    Eval(*effect, "(function() local s = 0 for i = 1, 1000 do s = s + i end return s end)()"),
                    "500500");
        });
}

// A call that runs on once the frame's earlier calls have used most of the limit is stopped when
// the frame's calls together have used it up; in the next frame it has the whole limit again.
TEST_F(TScriptLimitsTest, CallIsStoppedWhenItsFrameHasUsedTheTimeLimit)
{
    OnThreadWithFrames(
        [this]
        {
            TScript first;
            TScript second;
            lua_register(first.GetState(), "Looks", &PushLooks);
            g_step = 3000;
            // Seen at three or four looks in a row: 6 or 9 of the frame's 10 s.
            EXPECT_TRUE(first.DoLuaString("local last = Looks() + 4\nwhile Looks() < last do end"));
            ClearLog();
            EXPECT_FALSE(second.DoLuaString("local n = 0\nwhile true do n = n + 1 end"));
            EXPECT_TRUE(
                Logged("TScript: the script at [string \"local n = 0...\"]:2 ran on when the scripts had "
                       "used the 10 s they may run between two frames; stopped"))
                << LogText();

            TScriptTimeBudget::BeginFrame();
            ClearLog();
            EXPECT_FALSE(second.DoLuaString("local n = 0\nwhile true do n = n + 1 end"));
            EXPECT_TRUE(Logged("TScript: the script at [string \"local n = 0...\"]:2 ran for more than 10 s "
                               "without waiting; stopped"))
                << LogText();
        });
}

// Script code the engine runs outside a script call of its own (a script's error hook, its
// _ALERT, a metamethod an engine lookup reaches) is watched as a script call is.
TEST_F(TScriptLimitsTest, ScriptCodeTheEngineRunsBesideItsCallsIsWatchedToo)
{
    ASSERT_TRUE(m_script->DoLuaString("LuaErrorMessage = function()\n  while true do end\nend"));
    g_step = Overdue;
    EXPECT_FALSE(m_script->DoLuaString("x = = 1"));
    EXPECT_TRUE(Logged("\"]:2 ran for more than 10 s without waiting; stopped")) << LogText();

    m_script = std::make_unique<TScript>();
    Assets({{"broken.lua", "x = = 1"}});
    g_step = 0;
    ASSERT_TRUE(m_script->DoLuaString("_ALERT = function()\n  while true do end\nend"));
    ClearLog();
    g_step = Overdue;
    EXPECT_FALSE(m_script->RunScriptFile("broken.lua"));
    EXPECT_TRUE(Logged("\"]:2 ran for more than 10 s without waiting; stopped")) << LogText();

    m_script = std::make_unique<TScript>();
    g_step = 0;
    ASSERT_TRUE(m_script->DoLuaString(
        "description = setmetatable({}, {__index = function()\n  while true do end\nend})"));
    ClearLog();
    lua_State* state = m_script->GetState();
    lua_getglobal(state, "description");
    lua_pushstring(state, "width");
    g_step = Overdue;
    GetFieldProtected(state, -2);
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_pop(state, 2);
    EXPECT_TRUE(Logged("\"]:2 ran for more than 10 s without waiting; stopped")) << LogText();
    ExpectUsable();
}

// The engine's own lookups and stores of globals never run a metatable the script gave its
// globals table: they happen outside any watched or protected call, where a looping metamethod
// would hang the game and a failing one would end it.
TEST_F(TScriptLimitsTest, EngineReachesGlobalsPastTheScriptsMetatable)
{
    Assets({{"broken.lua", "x = = 1"}});
    const struct
    {
        const char* what;
        std::function<void(TScript&)> engineWork;
    } cases[] = {
        {"a global table", [](TScript& script) { EXPECT_EQ(script.GetGlobalTable("absent"), nullptr); }},
        {"a global string", [](TScript& script) { script.SetGlobalString("absent", "text"); }},
        {"LuaErrorMessage after a script error", [](TScript& script) { script.DoLuaString("error('e')"); }},
        {"_ALERT for a file that does not compile",
         [this](TScript& script)
         {
             script.RunScriptFile("broken.lua");
             EXPECT_TRUE(Logged("Lua error: broken.lua")) << "the failure is still logged";
         }},
        {"the search path", [](TScript& script) { script.SetScriptPath("?.lua"); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_script = std::make_unique<TScript>();
        ASSERT_TRUE(m_script->DoLuaString(
            "_ALERT, LuaErrorMessage, package = nil\n"
            "local function seen() rawset(_G, 'metamethodRan', true) error('metamethod') end\n"
            "setmetatable(_G, {__index = seen, __newindex = seen})"));
        c.engineWork(*m_script);
        EXPECT_EQ(Eval(*m_script, "rawget(_G, 'metamethodRan')"), "nil");
    }
}

// No script object has a finalizer of the script's own: Lua runs finalizers with hooks blocked,
// out of the limits' reach, and at close outside any call. newproxy is gone, and the engine's
// userdata hide their metatables.
TEST_F(TScriptLimitsTest, ScriptsCannotGiveAnObjectAFinalizer)
{
    EXPECT_EQ(Eval(*m_script, "newproxy"), "nil");
    lua_State* state = m_script->GetState();
    PushMessage(state, nullptr);
    lua_setglobal(state, "message");
    EXPECT_EQ(Eval(*m_script, "getmetatable(message)"), "false");
}

TEST_F(TScriptLimitsTest, StoppedScriptFileFails)
{
    Assets({{"scripts/levels/loop.lua", "while true do end"}});
    g_step = Overdue;
    EXPECT_FALSE(m_script->RunScriptFile("scripts/levels/loop.lua"));
    EXPECT_TRUE(Logged("Failed to run script scripts/levels/loop.lua")) << LogText();
}

// A call that meets the memory limit is stopped as one that runs too long is: a script that
// catches the memory error does not go on.
TEST_F(TScriptLimitsTest, ScriptThatKeepsAllocatingIsStoppedAtTheMemoryLimit)
{
    for (const char* source :
         {"local t = {} for i = 1, 1e8 do t[i] = string.rep('x', 100) .. i end",
          "local s = string.rep('x', 1e9)", "while true do pcall(string.rep, 'x', 1e9) end",
          "local t = {} while true do pcall(function() t[#t + 1] = {} end) end"})
    {
        SCOPED_TRACE(source);
        ClearLog();
        EXPECT_FALSE(m_script->DoLuaString(source));
        EXPECT_TRUE(m_script->CallWasStopped());
        EXPECT_TRUE(
            Logged("TScript: the scripts' memory limit of 16 MB is reached; the running script is stopped"))
            << LogText();
        ExpectUsable();
    }
}

// A script that keeps its memory at the limit in a global has every further allocation of its
// own refused, while the engine's work on the state goes on: between script calls (tables,
// strings, anchors), and around them (a coroutine the script starts). A refusal there would reach
// no protected call, and Lua would end the program.
TEST_F(TScriptLimitsTest, ScriptHoldingTheMemoryLimitLeavesTheEngineRoom)
{
    ASSERT_TRUE(m_script->DoLuaString("waiter = function() coroutine.yield() end"));
    Assets({{"scripts/waits.lua", "return waiter"}});
    ClearLog();
    EXPECT_FALSE(
        m_script->DoLuaString("kept = {} for i = 1, 1e8 do kept[i] = string.rep('x', 100) .. i end"));
    ASSERT_TRUE(Logged("memory limit of 16 MB is reached")) << LogText();

    lua_State* state = m_script->GetState();
    const int top = lua_gettop(state);
    for (int i = 0; i < 1000; ++i)
    {
        lua_createtable(state, 1000, 0);
        lua_pushstring(state,
                       std::string(1000, static_cast<char>('a' + i % 26)).append(std::to_string(i)).c_str());
        lua_rawseti(state, -2, 1);
        lua_setglobal(state, "engineTable");
    }
    m_script->SetGlobalString("engineText", TString(std::string(1 << 20, 'e').c_str()));
    for (int i = 0; i < 100; ++i)
        EXPECT_NE(m_script->GetGlobalTable("engineTable"), nullptr);
    EXPECT_EQ(lua_gettop(state), top);

    EXPECT_FALSE(m_script->DoLuaString("more = string.rep('y', 1e6)"));
    // A script file compiles under the scripts' budget: it fails cleanly until the script lets go.
    EXPECT_FALSE(m_script->RunScriptFile("scripts/waits.lua"));
    EXPECT_TRUE(m_script->DoLuaString("kept = nil collectgarbage()"));
    EXPECT_TRUE(m_script->RunScriptFile("scripts/waits.lua")) << LogText();
    EXPECT_TRUE(m_script->IsSuspended());
    m_script->Animate();
    EXPECT_FALSE(m_script->IsSuspended());

    EXPECT_TRUE(m_script->DoLuaString("engineTable, engineText, waiter = nil collectgarbage()"));
    ExpectUsable();
}

// A termination request stops a script that goes on a moment after it, so that the program can
// end; a script that ends by itself in that moment runs to its end.
TEST_F(TScriptLimitsTest, ScriptStillRunningAfterATerminationRequestIsStopped)
{
    CatchTerminationSignals();
    std::raise(SIGTERM);
    ASSERT_EQ(TerminationSignal(), SIGTERM);
    g_step = TScriptLimits::SignalGraceMs / 4;
    EXPECT_EQ(Eval(*m_script, "(function() local s = 0 for i = 1, 100 do s = s + i end return s end)()"),
              "5050");
    ClearLog();
    EXPECT_FALSE(m_script->DoLuaString("local n = 0\nwhile true do n = n + 1 end"));
    EXPECT_TRUE(
        Logged("the script at [string \"local n = 0...\"]:2 was still running when the program was asked "
               "to end; stopped"))
        << LogText();
    ForgetTerminationSignal();
    ExpectUsable();
}

// Once the shutdown has begun, by a termination request or by a quit, the script calls get one
// grace together: the call running then is stopped when it is over, and so is every call that
// starts later, in any state, a short one too, so that no number of runaway calls holds the
// shutdown past it. A new shutdown gives the grace anew.
TEST_F(TScriptLimitsTest, ShutdownGivesAllScriptCallsOneGraceTogether)
{
    const std::pair<const char*, void (*)()> beginnings[] = {
        {"termination request",
         []
         {
             CatchTerminationSignals();
             std::raise(SIGTERM);
         }},
        {"quit", &MarkShutdownBegun},
    };
    std::unique_ptr<TScript> others[3];
    for (auto& other : others)
        other = std::make_unique<TScript>();
    for (const auto& [what, begin] : beginnings)
    {
        SCOPED_TRACE(what);
        // The watcher looks at least once between two shutdowns, as it does in a program.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * TScriptLimits::WatchIntervalMs));
        g_step = TScriptLimits::SignalGraceMs / 10;
        const std::int64_t begun = g_now;
        begin();
        EXPECT_FALSE(m_script->DoLuaString("while true do end"));
        const std::int64_t firstStopped = g_now;
        EXPECT_GE(firstStopped - begun, TScriptLimits::SignalGraceMs) << "stopped before its grace was over";
        ClearLog();
        for (auto& other : others)
            EXPECT_FALSE(other->DoLuaString("while true do end"));
        EXPECT_FALSE(m_script->DoLuaString("local s = 0 for i = 1, 10 do s = s + i end"));
        EXPECT_LT(g_now - firstStopped, TScriptLimits::SignalGraceMs)
            << "a later call got a grace of its own";
        EXPECT_TRUE(Logged("was still running when the program was asked to end; stopped")) << LogText();
        ForgetTerminationSignal();
        ExpectUsable();
    }
}

} // namespace
} // namespace HV50
