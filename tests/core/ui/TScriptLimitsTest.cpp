#include "core/ui/TScriptLimits.h"

#include "compat/TerminationSignals.h"
#include "core/ui/TScript.h"
#include "tests/core/ui/ScriptTestSupport.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>

namespace HV50
{
namespace
{

// Each look at the clock finds it the step later.
std::int64_t g_now = 0;
std::int64_t g_step = 0;

std::int64_t SteppingClock()
{
    return g_now += g_step;
}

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
// compile out of the hook's reach), one inside pcall, one in a coroutine the script starts.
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
    };
    int number = 0;
    for (const TLoopCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        const std::string file = "scripts/levels/loop" + std::to_string(++number) + ".lua";
        Assets({{file.c_str(), test.source}});
        ClearLog();
        g_step = 1000;
        m_script->RunScriptFile(file.c_str());
        EXPECT_TRUE(Logged("TScript: the script at " + file + ":" + std::to_string(test.line) +
                           " ran for more than 10 s without waiting; stopped"))
            << LogText();
        EXPECT_TRUE(Logged("stopped: it ran for more than 10 s without waiting")) << LogText();
        ExpectUsable();
    }
}

TEST_F(TScriptLimitsTest, StoppedScriptFileFails)
{
    Assets({{"scripts/levels/loop.lua", "while true do end"}});
    g_step = 1000;
    EXPECT_FALSE(m_script->RunScriptFile("scripts/levels/loop.lua"));
    EXPECT_TRUE(Logged("Failed to run script scripts/levels/loop.lua")) << LogText();
}

TEST_F(TScriptLimitsTest, ScriptThatKeepsAllocatingIsStoppedAtTheMemoryLimit)
{
    for (const char* source : {"local t = {} for i = 1, 1e8 do t[i] = string.rep('x', 100) .. i end",
                               "local s = string.rep('x', 1e9)"})
    {
        SCOPED_TRACE(source);
        ClearLog();
        EXPECT_FALSE(m_script->DoLuaString(source));
        EXPECT_TRUE(
            Logged("TScript: the scripts' memory limit of 16 MB is reached; the running script is stopped"))
            << LogText();
        ExpectUsable();
    }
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

} // namespace
} // namespace HV50
