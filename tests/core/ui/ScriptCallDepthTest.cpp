#include "core/ui/ScriptCallDepth.h"

#include "core/ui/LuaBinding.h"
#include "core/ui/TScript.h"
#include "tests/core/ui/ScriptTestSupport.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <memory>
#include <pthread.h>
#include <string>

namespace HV50
{
namespace
{

using ScriptCallDepthTest = OneScriptTest;

// Every route back into Lua through C that a script can nest without end: each fails at the
// same depth with a script error naming the file and line of the call refused, the script's
// pcall catches it like any other error, and the state runs on with no level left entered.
// `deepest` counts the levels a route reached, the script's own call the first.
TEST_F(ScriptCallDepthTest, EveryRouteBackIntoLuaStopsAtTheSameDepth)
{
    struct TRoute
    {
        const char* what;
        const char* source;
    };
    const TRoute routes[] = {
        {"coroutine.resume", "local function f(n) deepest = n\n"
                             "  local ok, e = coroutine.resume(coroutine.create(f), n + 1)\n"
                             "  if not ok then failure = failure or e end end\n"
                             "f(1)"},
        {"coroutine.wrap", "local function f(n) deepest = n\n"
                           "  local result = coroutine.wrap(f)(n + 1) return result end\n"
                           "local ok, e = pcall(f, 1) failure = e"},
        {"gsub with a function", "local n = 0 local function r() n = n + 1 deepest = n\n"
                                 "  return (('x'):gsub('x', r)) end\n"
                                 "local ok, e = pcall(r) failure = e"},
        {"gsub with a table",
         "local n = 0 local t t = setmetatable({}, {__index = function() n = n + 1 deepest = n\n"
         "  return (('x'):gsub('x', t)) end})\n"
         "local ok, e = pcall(function() return t.x end) failure = e"},
        {"sort with a comparator", "local n = 0 local function c(a, b) n = n + 1 deepest = n\n"
                                   "  table.sort({1, 2}, c) return a < b end\n"
                                   "local ok, e = pcall(c, 1, 2) failure = e"},
        {"resume called by pcall", "local function f(n) deepest = n\n"
                                   "  local ok, e = pcall(coroutine.resume, coroutine.create(f), n + 1)\n"
                                   "  if not ok then failure = e end end\n"
                                   "f(1)"},
        {"sort by __lt", "local n = 0 local mt = {} mt.__lt = function(a, b) n = n + 1 deepest = n\n"
                         "  table.sort({setmetatable({}, mt), setmetatable({}, mt)}) return false end\n"
                         "local ok, e = pcall(mt.__lt) failure = e"},
    };
    for (const TRoute& route : routes)
    {
        SCOPED_TRACE(route.what);
        Assets({{"deep.lua", route.source}});
        ASSERT_TRUE(m_script->DoLuaString("deepest, failure = nil, nil"));
        ASSERT_TRUE(m_script->RunScriptFile("deep.lua"));
        EXPECT_EQ(Eval("deepest"), std::to_string(TScriptCallDepth::MaxDepth));
        EXPECT_EQ(Eval("failure"), "deep.lua:2: C stack overflow (more than 200 nested calls into scripts)");
        EXPECT_EQ(TScriptCallDepth::Current(), 0);
        EXPECT_EQ(Eval("select(2, coroutine.resume(coroutine.create(function() return 'runs on' end)))"),
                  "runs on");
    }
}

// Engine functions as the binding layer pushes them, each a way back into Lua: a field read runs
// __index, a concatenation __concat, and a function handed over is called.
int ReadField(lua_State* state)
{
    lua_getfield(state, 1, "x");
    return 1;
}

int Concatenate(lua_State* state)
{
    lua_concat(state, lua_gettop(state));
    return 1;
}

int CallBack(lua_State* state)
{
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

void BindEngineFunctions(lua_State* state)
{
    lua_pushcfunction(state, &LuaBinding::Counted<&ReadField>);
    lua_setglobal(state, "ReadField");
    lua_pushcfunction(state, &LuaBinding::Counted<&Concatenate>);
    lua_setglobal(state, "Concatenate");
    lua_pushcfunction(state, &LuaBinding::Counted<&CallBack>);
    lua_setglobal(state, "CallBack");
}

// Recursion through engine functions and through LuaJIT's natives that call back into Lua from
// C, alone and mixed with the engine's own functions: each fails with the same script error. A
// route that passes two levels per step reaches half as many steps.
TEST_F(ScriptCallDepthTest, EngineFunctionsAndLuaJitsNativesCountTheirCallsIntoScripts)
{
    struct TRoute
    {
        const char* what;
        const char* source;
        int levelsPerStep;
    };
    const TRoute routes[] = {
        {"an engine function reading a field",
         "local n = 0 local t t = setmetatable({}, {__index = function() n = n + 1 deepest = n\n"
         "  return (ReadField(t)) end})\n"
         "local ok, e = pcall(function() return t.x end) failure = e",
         1},
        {"an engine function concatenating",
         "local n = 0 local mt = {} mt.__concat = function() n = n + 1 deepest = n\n"
         "  return (Concatenate(setmetatable({}, mt), 'x')) end\n"
         "local ok, e = pcall(mt.__concat) failure = e",
         1},
        {"an engine function calling back",
         "local n = 0 local function f() n = n + 1 deepest = n\n"
         "  return (CallBack(f)) end\n"
         "local ok, e = pcall(f) failure = e",
         1},
        {"print with __tostring",
         "local n = 0 local mt = {} mt.__tostring = function(t) n = n + 1 deepest = n\n"
         "  print(t) return '' end\n"
         "local ok, e = pcall(tostring, setmetatable({}, mt)) failure = e",
         1},
        {"string.format with __tostring",
         "local n = 0 local mt = {} mt.__tostring = function(t) n = n + 1 deepest = n\n"
         "  return (string.format('%s', t)) end\n"
         "local ok, e = pcall(tostring, setmetatable({}, mt)) failure = e",
         1},
        {"require with a loader that requires",
         "local n = 0 local function load() n = n + 1 deepest = n\n"
         "  return (require('m' .. n)) end\n"
         "setmetatable(package.preload, {__index = function() return load end})\n"
         "local ok, e = pcall(load) failure = e setmetatable(package.preload, nil)",
         1},
        {"module with an option that calls module",
         "local n, G, module = 0, _G, module local function option() n = n + 1 G.deepest = n\n"
         "  module('m' .. n, option) end\n"
         "local ok, e = pcall(option) failure = e",
         1},
        {"coroutine.wrap inside __index",
         "local n = 0 local t t = setmetatable({}, {__index = function() n = n + 1 deepest = n\n"
         "  return (coroutine.wrap(function() return t.x end)()) end})\n"
         "local ok, e = pcall(function() return t.x end) failure = e",
         1},
        {"gsub with a table whose __index calls an engine function",
         "local n = 0 local t t = setmetatable({}, {__index = function() n = n + 1 deepest = n\n"
         "  return (CallBack(function() return (('x'):gsub('x', t)) end)) end})\n"
         "local ok, e = pcall(function() return t.x end) failure = e",
         2},
        {"a sort comparator calling an engine function",
         "local n = 0 local function c(a, b) n = n + 1 deepest = n\n"
         "  CallBack(function() table.sort({1, 2}, c) end) return a < b end\n"
         "local ok, e = pcall(c, 1, 2) failure = e",
         2},
    };
    BindEngineFunctions(m_script->GetState());
    for (const TRoute& route : routes)
    {
        SCOPED_TRACE(route.what);
        Assets({{"deep.lua", route.source}});
        ASSERT_TRUE(m_script->DoLuaString("deepest, failure = nil, nil"));
        ASSERT_TRUE(m_script->RunScriptFile("deep.lua"));
        EXPECT_EQ(Eval("deepest"), std::to_string(TScriptCallDepth::MaxDepth / route.levelsPerStep));
        EXPECT_EQ(Eval("failure"), "deep.lua:2: C stack overflow (more than 200 nested calls into scripts)");
        EXPECT_EQ(TScriptCallDepth::Current(), 0);
        EXPECT_EQ(Eval("select(2, pcall(string.format, '%s', 'runs on'))"), "runs on");
    }
}

// Recursion that LuaJIT keeps in its interpreter, with no native frame per step, ends at its own
// bound of the Lua stack, and the state runs on.
TEST_F(ScriptCallDepthTest, RecursionInsideTheInterpreterEndsAtTheLuaStacksBound)
{
    const char* const routes[] = {
        "local mt = {} mt.__tostring = function(t) return (tostring(t)) end\n"
        "local ok, e = pcall(tostring, setmetatable({}, mt)) failure = e",
        "local function f() table.foreach({1}, f) end\n"
        "local ok, e = pcall(f) failure = e",
        "local mt = {} mt.__index = function(t, k) return setmetatable({}, mt)[k] end\n"
        "local ok, e = pcall(function() return setmetatable({}, mt).x end) failure = e",
        "local mt = {} mt.__concat = function(a, b) return setmetatable({}, mt) .. b end\n"
        "local ok, e = pcall(function() return setmetatable({}, mt) .. 'x' end) failure = e",
    };
    for (const char* route : routes)
    {
        SCOPED_TRACE(route);
        ASSERT_TRUE(m_script->DoLuaString("failure = nil"));
        ASSERT_TRUE(m_script->DoLuaString(route));
        EXPECT_NE(Eval("failure").find("stack overflow"), std::string::npos) << Eval("failure");
        EXPECT_EQ(TScriptCallDepth::Current(), 0);
        EXPECT_EQ(Eval("select(2, pcall(string.format, '%s', 'runs on'))"), "runs on");
    }
}

// load with a reader that loads again: the reader's errors are load's results, so the nesting
// ends at the Lua stack's bound without an error reaching the script, and the state runs on.
TEST_F(ScriptCallDepthTest, LoadWithAReaderThatLoadsEnds)
{
    ASSERT_TRUE(m_script->DoLuaString(
        "local n = 0 local function f() n = n + 1 return load(function() return f() end) end\n"
        "ended = pcall(f) nested = n"));
    EXPECT_EQ(Eval("ended"), "true");
    EXPECT_GT(std::stoi(Eval("nested")), TScriptCallDepth::MaxDepth);
    EXPECT_EQ(TScriptCallDepth::Current(), 0);
}

// An engine function with a large frame (a buffer of its own) calling back into Lua: the stack
// runs out long before the count, and the stack's bound refuses the next level in time.
int CallBackWithLargeFrame(lua_State* state)
{
    volatile char buffer[64 * 1024];
    buffer[0] = 0;
    buffer[sizeof buffer - 1] = 0;
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1 + buffer[0] + buffer[sizeof buffer - 1];
}

struct TLargeFrameNesting
{
    std::string failure;
    int deepest = 0;
    int levelsAfter = -1;
};

void* NestLargeFrames(void* result)
{
    auto& nesting = *static_cast<TLargeFrameNesting*>(result);
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    lua_pushcfunction(state, &LuaBinding::Counted<&CallBackWithLargeFrame>);
    lua_setglobal(state, "Deep");
    const char nest[] = "local n = 0 local function f() n = n + 1 deepest = n return (Deep(f)) end\n"
                        "local ok, e = pcall(f) failure = e";
    if (luaL_loadbuffer(state, nest, sizeof nest - 1, "=nest") != 0 || lua_pcall(state, 0, 0, 0) != 0)
        lua_pop(state, 1);
    lua_getglobal(state, "failure");
    nesting.failure = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(none)";
    lua_getglobal(state, "deepest");
    nesting.deepest = static_cast<int>(lua_tointeger(state, -1));
    lua_close(state);
    nesting.levelsAfter = TScriptCallDepth::Current();
    return nullptr;
}

TEST(ScriptCallDepthStackTest, LargeFramesAreRefusedBeforeTheStackRunsOut)
{
    // 200 levels of 64 KiB would take 12.8 MiB; the thread has 1 MiB.
    TLargeFrameNesting nesting;
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1024 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, &NestLargeFrames, &nesting), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(nesting.failure,
              "nest:1: C stack overflow (nested calls into scripts fill the thread's stack)");
    EXPECT_GT(nesting.deepest, 1);
    EXPECT_LT(nesting.deepest, 16);
    EXPECT_EQ(nesting.levelsAfter, 0);
}

// The routes share one count: alternating them nests no deeper than one of them alone.
TEST_F(ScriptCallDepthTest, MixedRoutesShareOneCount)
{
    Assets(
        {{"mixed.lua", "local function f(n) deepest = n\n"
                       "  if n % 3 == 0 then return coroutine.wrap(f)(n + 1) end\n"
                       "  if n % 3 == 1 then return (('x'):gsub('x', function() return f(n + 1) end)) end\n"
                       "  table.sort({1, 2}, function(a, b) f(n + 1) return a < b end) end\n"
                       "local ok, e = pcall(f, 1) failure = e"}});
    ASSERT_TRUE(m_script->RunScriptFile("mixed.lua"));
    EXPECT_EQ(Eval("deepest"), std::to_string(TScriptCallDepth::MaxDepth));
    EXPECT_NE(Eval("failure").find("C stack overflow"), std::string::npos);
    EXPECT_EQ(TScriptCallDepth::Current(), 0);
}

// A native function that starts a script in a state of its own, which calls it again: the
// engine's calls into scripts count too. The call past the depth is refused with a log line
// naming the script whose call led there, and every caller gets on.
int StartNestedScript(lua_State* state)
{
    auto* depth = static_cast<int*>(lua_touserdata(state, lua_upvalueindex(1)));
    ++*depth;
    TScript nested;
    lua_pushlightuserdata(nested.GetState(), depth);
    lua_pushcclosure(nested.GetState(), &StartNestedScript, 1);
    lua_setglobal(nested.GetState(), "Nest");
    lua_pushboolean(state, nested.DoLuaString("Nest()"));
    return 1;
}

TEST_F(ScriptCallDepthTest, ScriptsStartedByScriptsCountToo)
{
    int reached = 0;
    lua_pushlightuserdata(m_script->GetState(), &reached);
    lua_pushcclosure(m_script->GetState(), &StartNestedScript, 1);
    lua_setglobal(m_script->GetState(), "Nest");
    ClearLog();
    EXPECT_TRUE(m_script->DoLuaString("Nest()"));
    // The first script's call, then one level per script started.
    EXPECT_EQ(reached, TScriptCallDepth::MaxDepth);
    EXPECT_TRUE(Logged("TScript: [string \"Nest()\"]:1: C stack overflow (more than 200 nested calls into "
                       "scripts); the call is refused"));
    EXPECT_EQ(TScriptCallDepth::Current(), 0);
}

} // namespace
} // namespace HV50
