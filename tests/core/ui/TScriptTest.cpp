/*
 * Runs Lua text and script files through a TScript and checks what comes back by three routes:
 * values left on the Lua stack, globals read back as text through Eval, and lines in the log.
 * Globals set by one DoLuaString call stay in the state, so a later Eval in the same test can read
 * them. A failing call is checked twice: its return value says that it failed, and the log or a
 * handler written in Lua shows the message. Many tests note the stack height first and compare it
 * at the end, since a leftover value would shift the results of later calls.
 */
#include "core/ui/TScript.h"

#include "core/base/Settings.h"
#include "core/ui/TLuaTable.h"
#include "tests/core/ui/ScriptTestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace HV50
{
namespace
{

class TScriptTest : public OneScriptTest
{
protected:
    // Equal readings before and after a group of calls show that nothing was left behind and
    // nothing popped in excess.
    int Top() const { return lua_gettop(m_script->GetState()); }
};

TEST_F(TScriptTest, OpensOnlyTheEngineLibraries)
{
    // Each name becomes an expression such as type(string). An unset global has the type "nil", so
    // a closed library gives that text instead of an error.
    for (const char* library : {"string", "table", "coroutine", "package", "jit"})
        EXPECT_EQ(Eval(std::string("type(") + library + ")"), "table") << library;
    for (const char* library : {"math", "io", "os", "debug", "ffi", "bit"})
        EXPECT_EQ(Eval(std::string("type(") + library + ")"), "nil") << library;
    EXPECT_EQ(Eval("type(_SCRIPT)"), "userdata");
    // Code that holds only the lua_State must be able to get back to the very same C++ object.
    EXPECT_EQ(TScript::FromState(m_script->GetState()), m_script.get());
    EXPECT_EQ(Eval("package.path"), "?.lua;scripts/?.lua;../?.lua;../../?.lua");
    // The new path replaces the four default patterns; it is not appended to them.
    m_script->SetScriptPath("levels/?.lua");
    EXPECT_EQ(Eval("package.path"), "levels/?.lua");
}

TEST(TScriptNoJitTest, TheNojitSettingKeepsTheJitLibraryClosed)
{
    // The setting is read once per process, so the check runs in a fresh process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit code carries the verdict: 0 when both checks hold, 1 otherwise. The setting
    // has to be stored before the TScript is made, and it stays in the child, so the other tests
    // keep their jit library.
    EXPECT_EXIT(
        {
            SetSetting("nojit", "1");
            TScript script;
            const bool closed = script.DoLuaString("assert(jit == nil)") && TScript::NoJit();
            std::exit(closed ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Compiled code would never meet the hook that stops a runaway script: the jit library tells what
// the compiler is, keeps it off, and offers nothing that switches it on or reaches into the VM.
TEST_F(TScriptTest, ScriptsCannotSwitchTheJitCompilerOn)
{
    ClearLog();
    EXPECT_TRUE(m_script->DoLuaString("jit.on()\njit.on(function() end, true)"));
    EXPECT_EQ(Eval("jit.status()"), "false");
    // The four type names run together without separators: three times "string", then "number".
    EXPECT_EQ(Eval("type(jit.version) .. type(jit.os) .. type(jit.arch) .. type(jit.version_num)"),
              "stringstringstringnumber");
    EXPECT_TRUE(Logged("]:1: jit.on: scripts run with the JIT compiler off; the call changes nothing"))
        << LogText();
    EXPECT_FALSE(Logged("]:2: jit.on")) << "one line per state: " << LogText();
    EXPECT_TRUE(m_script->DoLuaString("jit.off() jit.flush()"));
    EXPECT_EQ(Eval("jit.status()"), "false");
    // require('jit') answers with package.loaded.jit, so that entry has to be the same reduced
    // table as the global.
    EXPECT_EQ(Eval("package.loaded.jit == jit"), "true");
    // pcall turns a failing require into false, which shows that the submodule cannot be loaded.
    for (const char* module : {"jit.util", "jit.profile", "jit.opt"})
        EXPECT_EQ(Eval(std::string("pcall(require, '") + module + "')"), "false") << module;
    EXPECT_EQ(Eval("jit.attach == nil and jit.opt == nil and jit.util == nil"), "true");
}

// xpcall runs its handler as before: with the error, giving its result, with extra arguments
// passed on, and a coroutine may wait inside it.
TEST_F(TScriptTest, XpcallKeepsItsHandlerAndItsWaits)
{
    // Level 0 makes error add no position, so the handler gets the bare text 'inner'. select(2,
    // ...) skips the status in front of the handler's result.
    EXPECT_EQ(
        Eval("select(2, xpcall(function() error('inner', 0) end, function(m) return 'handled ' .. m end))"),
        "handled inner");
    // The 2 and 3 after the handler reach the function as a and b. It succeeds, so print stays
    // uncalled and the second result is the sum.
    EXPECT_EQ(Eval("select(2, xpcall(function(a, b) return a + b end, print, 2, 3))"), "5");
    EXPECT_EQ(Eval("pcall(xpcall, function() end, 5)"), "false") << "a handler must be a function";
    // co is a global so that the two resumes below, each in its own Eval, continue the same
    // coroutine.
    ASSERT_TRUE(m_script->DoLuaString("co = coroutine.create(function() return xpcall(function() "
                                      "coroutine.yield('waiting') return 'done' end, "
                                      "print) end)"));
    EXPECT_EQ(Eval("select(2, coroutine.resume(co))"), "waiting");
    // The second resume gives true, true, 'done': its own status, then that of xpcall, then the
    // function's result, hence index 3.
    EXPECT_EQ(Eval("select(3, coroutine.resume(co))"), "done");
}

// The engine's calls report errors through the global _ALERT, the script's own when it defines one.
TEST_F(TScriptTest, ErrorsReachTheScriptsOwnAlert)
{
    ASSERT_TRUE(m_script->DoLuaString("told = {} _ALERT = function(m) told[#told + 1] = m end"));
    EXPECT_FALSE(m_script->DoLuaString("error('broken', 0)"));
    EXPECT_EQ(Eval("told[1]"), "broken");
    ASSERT_TRUE(m_script->DoLuaString("_ALERT = 5"));
    ClearLog();
    EXPECT_FALSE(m_script->DoLuaString("error('still told', 0)"));
    EXPECT_TRUE(Logged("Lua error: still told")) << "an _ALERT that is no function leaves it to the log";
}

TEST_F(TScriptTest, DoLuaStringLeavesTheRequestedResults)
{
    const int top = Top();
    EXPECT_TRUE(m_script->DoLuaString("answer = 42"));
    EXPECT_EQ(Top(), top);
    // The length -1 stands for the whole text, and 2 is the number of results to leave. They are
    // popped in reverse, 'x' before 42.
    EXPECT_TRUE(m_script->DoLuaString("return answer, 'x'", -1, 2));
    EXPECT_EQ(m_script->PopString(), "x");
    EXPECT_EQ(m_script->PopNumber(), 42.0);
    // A length takes a prefix of the text; one past its end takes all of it.
    EXPECT_TRUE(m_script->DoLuaString("answer = 7 -- and the rest is cut", 10));
    // The first ten characters are exactly "answer = 7".
    EXPECT_EQ(Eval("answer"), "7");
    EXPECT_TRUE(m_script->DoLuaString("answer = 8", 1000));
    EXPECT_EQ(Eval("answer"), "8");
    EXPECT_EQ(Top(), top);
}

TEST_F(TScriptTest, DoLuaStringReportsErrorsAndCarriesOn)
{
    ASSERT_TRUE(
        m_script->DoLuaString("reported = {} function LuaErrorMessage(m) reported[#reported + 1] = m end"));
    const int top = Top();
    ClearLog();

    EXPECT_FALSE(m_script->DoLuaString("x = = 1"));
    EXPECT_TRUE(Logged(
        "DoLuaString x = = 1 Lua Error: [string \"x = = 1\"]:1: unexpected symbol near '='\n\twhen parsing"))
        << LogText();
    // The script's handler gets the message without the lead "DoLuaString x = = 1" that the log
    // line carries.
    EXPECT_EQ(Eval("reported[1]"),
              "Lua Error: [string \"x = = 1\"]:1: unexpected symbol near '='\n\twhen parsing");

    // A run error reaches the error handler _ALERT, which logs it.
    EXPECT_FALSE(m_script->DoLuaString("error('broken')"));
    // Lua names a chunk loaded from text after the text itself, hence the [string "..."] in front
    // of the line number.
    EXPECT_TRUE(Logged("Lua error: [string \"error('broken')\"]:1: broken")) << LogText();
    EXPECT_EQ(Top(), top);

    // An error inside the game's handler is logged, not thrown at the caller.
    ASSERT_TRUE(m_script->DoLuaString("function LuaErrorMessage(m) error('handler fails') end"));
    // A lone parenthesis fails in parsing, which is the path that calls LuaErrorMessage.
    EXPECT_FALSE(m_script->DoLuaString("("));
    EXPECT_TRUE(Logged("handler fails"));
    EXPECT_EQ(Top(), top);
    EXPECT_EQ(Eval("1 + 1"), "2");
}

TEST_F(TScriptTest, RunFunctionCallsWithTheErrorHandler)
{
    lua_State* state = m_script->GetState();
    const int top = Top();
    // Fetches string.rep and removes the library table from under it, because a function to be
    // called must lie directly beneath its arguments.
    lua_getglobal(state, "string");
    lua_getfield(state, -1, "rep");
    lua_remove(state, -2);
    lua_pushstring(state, "ab");
    lua_pushnumber(state, 3);
    EXPECT_EQ(m_script->RunFunction(2, 1), 0);
    EXPECT_EQ(m_script->PopString(), "ababab");

    ClearLog();
    ASSERT_TRUE(m_script->DoLuaString("function Fails() error('no luck', 0) end"));
    lua_getglobal(state, "Fails");
    // The log names both numbers: first the 2 results asked for, then the code, as LUA_ERRRUN is 2
    // as well. A failed call leaves one value however many results were requested, so a single pop
    // restores the stack.
    EXPECT_EQ(m_script->RunFunction(0, 2), LUA_ERRRUN);
    lua_pop(state, 1);
    EXPECT_TRUE(Logged("Lua error: no luck"));
    EXPECT_TRUE(Logged("TScript::RunFunction failure. Too many return results? (2, FAILURE CODE 2)"));
    EXPECT_EQ(Top(), top);
}

TEST_F(TScriptTest, SupportGlobals)
{
    struct Case
    {
        const char* expression;
        const char* value;
    };
    // In the first row the count 3 runs straight into the joined list, giving "31,2,3". The second
    // argument of _Internal_DumpTable is the starting indent, which grows by 2 per level: from 2,
    // a sixth nested table lands at 12, where only dots are written. The gsub rows take gsub's
    // second result, the number of such dots found. In the last row a trailing nil still counts as
    // an argument, so f gives 2 and 'a', and g adds its own 'b'.
    const Case cases[] = {
        {"select('#', toparams({1, 2, 3})) .. table.concat({toparams({1, 2, 3})}, ',')", "31,2,3"},
        {"select('#', toparams({}))", "0"},
        {"select('#', DebugOut('text'))", "0"},
        {"DumpTable == Dumptable", "true"},
        {"_Internal_DumpTable({a = 1})", "a -> 1\n"},
        {"_Internal_DumpTable({t = {b = true}}, 2)", "  t -> {\n    b -> true\n  }\n"},
        {"_Internal_DumpTable({}, 12)", "            ...\n"},
        // Five levels are shown; a sixth is cut.
        {"select(2, _Internal_DumpTable({{{{{{}}}}}}, 2):gsub('%.%.%.', ''))", "1"},
        {"select(2, _Internal_DumpTable({{{{{}}}}}, 2):gsub('%.%.%.', ''))", "0"},
        {"(function() Dumptable({1}) return _accumulated_table_data end)()", ""},
        // Each closure keeps its own arguments.
        {"(function() local f = GetClosure(function(...) return select('#', ...), ... end, 'a', nil)"
         "  local g = GetClosure(function(x) return x end, 'b')"
         "  local n, first = f() return n .. first .. g() end)()",
         "2ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
    ClearLog();
    EXPECT_TRUE(m_script->DoLuaString("_ALERT('told')"));
    EXPECT_TRUE(Logged("Lua error: told"));
}

TEST_F(TScriptTest, GlobalsAndStackHelpers)
{
    m_script->SetGlobalString("greeting", "hello");
    EXPECT_EQ(Eval("greeting"), "hello");

    ASSERT_TRUE(m_script->DoLuaString("settings = { volume = 3 } notATable = 5"));
    std::unique_ptr<TLuaTable> settings = m_script->GetGlobalTable("settings");
    ASSERT_NE(settings, nullptr);
    const int top = Top();
    // Push puts the table itself on the stack. PopNumber takes only the field read from it, so the
    // table needs its own pop.
    settings->Push(m_script->GetState());
    lua_getfield(m_script->GetState(), -1, "volume");
    EXPECT_EQ(m_script->PopNumber(), 3.0);
    lua_pop(m_script->GetState(), 1);
    // A global of another type and one that does not exist both give null, and the value looked up
    // must not stay on the stack.
    EXPECT_EQ(m_script->GetGlobalTable("notATable"), nullptr);
    EXPECT_EQ(m_script->GetGlobalTable("missing"), nullptr);
    EXPECT_EQ(Top(), top);

    struct Case
    {
        const char* value;
        TColor color;
    };
    // Entries the Lua table leaves out read as 0, the fourth included. A value that is no table
    // gives the default colour.
    const Case cases[] = {
        {"{0.5, 0.25, 1, 0.75}", TColor(0.5f, 0.25f, 1.0f, 0.75f)},
        {"{1, 0.5}", TColor(1.0f, 0.5f, 0.0f, 0.0f)},
        {"'red'", TColor()},
    };
    for (const Case& c : cases)
    {
        // One result is requested for PopColor to consume; it has to take the value off even when
        // that is no colour.
        ASSERT_TRUE(m_script->DoLuaString((std::string("return ") + c.value).c_str(), -1, 1));
        EXPECT_EQ(m_script->PopColor(), c.color) << c.value;
        EXPECT_EQ(Top(), top) << c.value;
    }
}

TEST_F(TScriptTest, RunScriptFileReportsEachKindOfFailure)
{
    Assets({{"scripts/ok.lua", "ran = (ran or 0) + 1"},
            {"scripts/syntax.lua", "x = = 1"},
            {"scripts/fails.lua", "error('at run time', 0)"}});
    const int top = Top();

    ClearLog();
    EXPECT_FALSE(m_script->RunScriptFile("scripts/missing.lua"));
    EXPECT_FALSE(m_script->RunScriptFile(""));
    EXPECT_EQ(LogText(), "");

    // The counter reaches 2, so the file is executed on each call and not just once per path.
    EXPECT_TRUE(m_script->RunScriptFile("scripts/ok.lua"));
    EXPECT_TRUE(m_script->RunScriptFile("scripts/ok.lua"));
    EXPECT_EQ(Eval("ran"), "2");

    EXPECT_FALSE(m_script->RunScriptFile("scripts/syntax.lua"));
    // The chunk is named after its path, so the message points at the file and line.
    EXPECT_TRUE(Logged("Lua error: scripts/syntax.lua:1: unexpected symbol near '='")) << LogText();

    EXPECT_FALSE(m_script->RunScriptFile("scripts/fails.lua"));
    // A run error leaves two lines: the message from the alert handler, and one with the path and
    // Lua's code, 2 for a run error. Here only the second names the file, because level 0 left the
    // position out of the message.
    EXPECT_TRUE(Logged("Lua error: at run time"));
    EXPECT_TRUE(Logged("Failed to run script scripts/fails.lua: 2"));
    EXPECT_EQ(Top(), top);
}

} // namespace
} // namespace HV50
