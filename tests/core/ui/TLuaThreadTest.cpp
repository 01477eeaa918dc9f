/*
 * Checks how a script runs a function returned by its chunk as a coroutine that waits, is resumed
 * and ends or fails. While the coroutine waits, GetState gives its stack instead of the main one,
 * so the tests keep the main state from the start for comparison. Resuming takes values pushed
 * onto the waiting stack, and Animate resumes without any. The tests cover code run meanwhile,
 * functions handed to the waiting coroutine, separately made threads and calls from inside the
 * running coroutine.
 */
#include "core/ui/TLuaThread.h"

#include "tests/core/ui/ScriptTestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace HV50
{
namespace
{

// Hands an offered function to the waiting coroutine as the result of its yield, as the window
// script does with commands.
class THandingScript : public TScript
{
public:
    // The offered function is on top of the waiting coroutine's stack, so Resume(1) makes it the
    // result of the pending yield. RunFunction then reports the returned 0 to its caller.
    std::optional<int> InjectFunction() override
    {
        ++offered;
        Resume(1);
        return 0;
    }
    int offered = 0;
};

// The script class is a parameter, so the same fixture serves the plain TScript and the one that
// hands functions over.
template <class Script> class ScriptThreadTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_script = std::make_unique<Script>();
        // Fetched before any coroutine exists, as GetState returns the coroutine's state while one
        // waits.
        m_main = m_script->GetState();
    }
    void TearDown() override
    {
        m_script.reset(); // often while a coroutine still waits
        ScriptTest::TearDown();
    }

    std::string Eval(const std::string& expression) { return ScriptTest::Eval(*m_script, expression); }

    // Registers a native global that gets the script as its upvalue.
    void Register(const char* name, lua_CFunction function)
    {
        // The closure carries the bare address of the script. This lets a lambda without captures,
        // which lua_CFunction requires, still find its script through ScriptOf.
        lua_pushlightuserdata(m_main, m_script.get());
        lua_pushcclosure(m_main, function, 1);
        lua_setglobal(m_main, name);
    }
    static Script& ScriptOf(lua_State* state)
    {
        return *static_cast<Script*>(lua_touserdata(state, lua_upvalueindex(1)));
    }

    std::unique_ptr<Script> m_script;
    lua_State* m_main = nullptr;
};

using TLuaThreadTest = ScriptThreadTest<TScript>;
using TLuaThreadHandingTest = ScriptThreadTest<THandingScript>;

// There are two waits: the first records the value it is resumed with, the second sits inside a
// pcall. The steps table is global so that tests can read it from outside.
constexpr char Waiter[] = "steps = {}\n"
                          "return function()\n"
                          "  steps[#steps + 1] = 'start'\n"
                          "  local value = coroutine.yield()\n"
                          "  steps[#steps + 1] = 'got ' .. tostring(value)\n"
                          "  pcall(function() coroutine.yield() end)\n" // yields across pcall
                          "  steps[#steps + 1] = 'end'\n"
                          "end\n";

TEST_F(TLuaThreadTest, ACoroutineRunsWaitsAndEnds)
{
    EXPECT_EQ(m_script->GetLateness(), -1);
    ASSERT_TRUE(m_script->DoLuaString(Waiter));
    EXPECT_TRUE(m_script->IsSuspended());
    EXPECT_NE(m_script->GetState(), m_main);
    EXPECT_GE(m_script->GetLateness(), 0); // due in the next update pass
    EXPECT_EQ(Eval("table.concat(steps, ',')"), "start");

    // Values for the coroutine go onto its own stack before Resume, whose argument says how many
    // there are. The result is LUA_YIELD again because the function runs on into its second wait.
    lua_pushstring(m_script->GetState(), "hello");
    EXPECT_EQ(m_script->Resume(1), LUA_YIELD);
    EXPECT_EQ(Eval("table.concat(steps, ',')"), "start,got hello");

    // The wait is already due, so Animate resumes the coroutine, which runs to its end. GetState
    // then returns the main state again.
    EXPECT_TRUE(m_script->Animate());
    EXPECT_EQ(Eval("table.concat(steps, ',')"), "start,got hello,end");
    EXPECT_FALSE(m_script->IsSuspended());
    EXPECT_EQ(m_script->GetState(), m_main);
    EXPECT_EQ(m_script->GetLateness(), -1);
    EXPECT_FALSE(m_script->IsDue(0));
}

TEST_F(TLuaThreadTest, AFailingCoroutineIsLoggedAndDeleted)
{
    // Level 0 keeps Lua from putting the source position in front of the message, so the logged
    // text is known exactly.
    ASSERT_TRUE(m_script->DoLuaString("return function() coroutine.yield() error('thread broke', 0) end"));
    ASSERT_TRUE(m_script->IsSuspended());
    ClearLog();
    EXPECT_EQ(m_script->Resume(0), LUA_ERRRUN);
    EXPECT_TRUE(Logged("Lua error: thread broke"));
    EXPECT_EQ(m_script->GetState(), m_main);

    // One that fails before it first waits ends at once.
    ASSERT_TRUE(m_script->DoLuaString("return function() error('at once', 0) end"));
    EXPECT_TRUE(Logged("Lua error: at once"));
    EXPECT_EQ(m_script->GetState(), m_main);
    EXPECT_TRUE(m_script->Animate());
    EXPECT_EQ(m_script->GetLateness(), -1);
}

TEST_F(TLuaThreadTest, CodeRunWhileTheCoroutineWaitsRunsOnTheMainStack)
{
    ASSERT_TRUE(m_script->DoLuaString(Waiter));
    lua_State* waiting = m_script->GetState();
    // The stack height is kept to show that code run meanwhile, even code that fails, leaves the
    // waiting stack as it was.
    const int top = lua_gettop(waiting);
    EXPECT_EQ(Eval("coroutine.running() == nil"), "true");
    EXPECT_TRUE(m_script->DoLuaString("side = 'done'"));
    EXPECT_FALSE(m_script->DoLuaString("error('fails')"));
    EXPECT_EQ(lua_gettop(waiting), top);
    EXPECT_TRUE(m_script->IsSuspended());
    EXPECT_EQ(m_script->Resume(0), LUA_YIELD);
    // Resume(0) passes no value, so the yield gives nil. The two parts are joined without a
    // separator, hence "donestart".
    EXPECT_EQ(Eval("side .. table.concat(steps, ',')"), "donestart,got nil");
}

TEST_F(TLuaThreadHandingTest, WaitingCodeIsHandedToTheWaitingCoroutine)
{
    ASSERT_TRUE(m_script->DoLuaString(
        "calls = ''\n"
        "function Record(a, b) calls = calls .. tostring(coroutine.running() ~= nil) .. a .. b .. ',' end\n"
        "return function()\n"
        "  while true do\n"
        "    local command = coroutine.yield()\n"
        "    if command then command() end\n"
        "  end\n"
        "end\n"));
    ASSERT_TRUE(m_script->IsSuspended());
    lua_State* waiting = m_script->GetState();
    const int top = lua_gettop(waiting);

    // The function and its arguments are pushed onto the waiting coroutine's stack, which is the
    // script's current one. RunFunction gets the number of arguments, then the number of results
    // wanted.
    lua_getglobal(waiting, "Record");
    lua_pushstring(waiting, "x");
    lua_pushstring(waiting, "y");
    EXPECT_EQ(m_script->RunFunction(2, 0), 0);
    EXPECT_EQ(m_script->offered, 1);
    EXPECT_EQ(lua_gettop(waiting), top);
    // A caller that wants a result finds nil in its place.
    lua_getglobal(waiting, "Record");
    lua_pushstring(waiting, "p");
    lua_pushstring(waiting, "q");
    // The handed-over function gives no result back to this caller, so a nil is pushed to keep the
    // expected stack layout.
    EXPECT_EQ(m_script->RunFunction(2, 1), 0);
    EXPECT_TRUE(lua_isnil(waiting, -1));
    lua_pop(waiting, 1);

    EXPECT_TRUE(m_script->IsSuspended());
    EXPECT_EQ(m_script->GetState(), waiting);
    // Calls wanting several results cannot be handed over; they run on the main stack.
    lua_getglobal(waiting, "Record");
    lua_pushstring(waiting, "m");
    lua_pushstring(waiting, "n");
    // Two results are wanted, so nothing is offered and the counter stays at 2. The two result
    // slots still have to be popped.
    EXPECT_EQ(m_script->RunFunction(2, 2), 0);
    lua_pop(waiting, 2);
    EXPECT_EQ(m_script->offered, 2);
    // Read directly: code run through the script now would be handed over too.
    lua_getglobal(m_main, "calls");
    // Record notes first whether it ran in a coroutine: true for the two calls handed over, false
    // for the one run on the main stack.
    EXPECT_STREQ(lua_tostring(m_main, -1), "truexy,truepq,falsemn,");
    lua_pop(m_main, 1);
}

TEST_F(TLuaThreadTest, ADeletedThreadReleasesWhatItsCoroutineHeld)
{
    // The local in Hold is the only strong reference to the table, so tracked[1] shows whether the
    // suspended stack still exists.
    ASSERT_TRUE(
        m_script->DoLuaString("tracked = setmetatable({}, { __mode = 'v' })\n"
                              "function Hold() local held = {} tracked[1] = held coroutine.yield() end\n"));
    std::unique_ptr<TLuaThread> thread = m_script->NewThread();
    EXPECT_TRUE(thread->IsThread());
    // The function to run is pushed onto the new thread's own stack, and the first Resume starts
    // it.
    lua_getglobal(thread->GetState(), "Hold");
    ASSERT_EQ(thread->Resume(0), LUA_YIELD);
    ASSERT_TRUE(thread->IsSuspended());
    EXPECT_EQ(Eval("(function() collectgarbage() return tracked[1] ~= nil end)()"), "true");
    thread.reset();
    EXPECT_EQ(Eval("(function() collectgarbage() return tracked[1] ~= nil end)()"), "false");
}

TEST_F(TLuaThreadTest, AScriptFileThatReturnsAFunctionStartsACoroutine)
{
    Assets({{"scripts/waiter.lua", Waiter}});
    const int top = lua_gettop(m_main);
    EXPECT_TRUE(m_script->RunScriptFile("scripts/waiter.lua"));
    EXPECT_TRUE(m_script->IsSuspended());
    EXPECT_EQ(lua_gettop(m_main), top);
    EXPECT_EQ(Eval("table.concat(steps, ',')"), "start");
}

TEST_F(TLuaThreadTest, TheRunningCoroutineIsNeitherResumedNorReplacedFromInside)
{
    // Called while the coroutine is running, Resume must refuse. It logs a message and returns
    // LUA_ERRRUN, whose value 2 the script stores in 'inner'.
    Register("ResumeFromInside",
             [](lua_State* state)
             {
                 lua_pushinteger(state, ScriptOf(state).Resume(0));
                 return 1;
             });
    Register("RunFromInside",
             [](lua_State* state)
             {
                 // The chunk runs, but the function it returns is not started, since that would
                 // replace the coroutine making this call. 'replaced' therefore stays nil.
                 ScriptOf(state).DoLuaString("return function() replaced = true end");
                 return 0;
             });
    ClearLog();
    ASSERT_TRUE(m_script->DoLuaString("return function()\n"
                                      "  inner = ResumeFromInside()\n"
                                      "  RunFromInside()\n"
                                      "  coroutine.yield()\n"
                                      "  finished = true\n"
                                      "end\n"));
    EXPECT_TRUE(m_script->IsSuspended());
    EXPECT_EQ(Eval("tostring(inner) .. tostring(replaced)"), "2nil");
    EXPECT_TRUE(Logged("TScript::Resume: the coroutine is running already"));
    // The coroutine was not harmed by the two inner calls: it resumes after its yield and runs to
    // the end, which gives 0.
    EXPECT_EQ(m_script->Resume(0), 0);
    EXPECT_EQ(Eval("finished"), "true");
}

} // namespace
} // namespace HV50
