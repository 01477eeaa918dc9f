#include "core/ui/ScriptCallDepth.h"

#include "core/ui/TScript.h"
#include "tests/core/ui/ScriptTestSupport.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <memory>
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
        {"coroutine.resume",
         "local function f(n) deepest = n\n"
         "  local ok, e = coroutine.resume(coroutine.create(f), n + 1)\n"
         "  if not ok then failure = failure or e end end\n"
         "f(1)"},
        {"coroutine.wrap",
         "local function f(n) deepest = n\n"
         "  local result = coroutine.wrap(f)(n + 1) return result end\n"
         "local ok, e = pcall(f, 1) failure = e"},
        {"gsub with a function",
         "local n = 0 local function r() n = n + 1 deepest = n\n"
         "  return (('x'):gsub('x', r)) end\n"
         "local ok, e = pcall(r) failure = e"},
        {"gsub with a table",
         "local n = 0 local t t = setmetatable({}, {__index = function() n = n + 1 deepest = n\n"
         "  return (('x'):gsub('x', t)) end})\n"
         "local ok, e = pcall(function() return t.x end) failure = e"},
        {"sort with a comparator",
         "local n = 0 local function c(a, b) n = n + 1 deepest = n\n"
         "  table.sort({1, 2}, c) return a < b end\n"
         "local ok, e = pcall(c, 1, 2) failure = e"},
        {"resume called by pcall",
         "local function f(n) deepest = n\n"
         "  local ok, e = pcall(coroutine.resume, coroutine.create(f), n + 1)\n"
         "  if not ok then failure = e end end\n"
         "f(1)"},
        {"sort by __lt",
         "local n = 0 local mt = {} mt.__lt = function(a, b) n = n + 1 deepest = n\n"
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

// The routes share one count: alternating them nests no deeper than one of them alone.
TEST_F(ScriptCallDepthTest, MixedRoutesShareOneCount)
{
    Assets({{"mixed.lua", "local function f(n) deepest = n\n"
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
