// Messages between the window manager and the window script: delivery to a waiting coroutine,
// the queues of a busy script, commands handed to the wait, deferred commands and time-outs.

#include "core/ui/TLuaFunction.h"
#include "core/ui/TMessage.h"
#include "tests/core/ui/SteppingScriptClock.h"
#include "tests/core/ui/WindowScriptTestSupport.h"

#include <string>

namespace HV50
{
namespace
{

class WindowScriptMessageTest : public WindowScriptTest
{
protected:
    bool Waiting() { return m_script->IsSuspended(); }
};

TEST_F(WindowScriptMessageTest, AMessageNoWindowTakesReachesTheWaitingScriptAsTheSameUserdata)
{
    Start("sent = CreateNamedMessage(1000, 'x') PostMessage(sent) "
          "got = HandleGetMessage() same = rawequal(got, sent) HandleGetMessage()");
    ASSERT_TRUE(Waiting());
    EXPECT_EQ(Peek("got"), "nil");
    Update();
    EXPECT_EQ(Peek("same"), "true");
    EXPECT_EQ(Peek("got.type .. got.name"), "1000x");
    EXPECT_EQ(Peek("got.sender"), "nil");
    EXPECT_EQ(m_script->GetWaitState(), TWindowScript::kWaitForMessage);
}

TEST_F(WindowScriptMessageTest, MessagesAndCommandsForABusyScriptAreQueued)
{
    // No coroutine waits: both land in the queues, in order.
    m_windows->OnScriptMessage(new TMessage(TMessage::kButtonPress, "first"));
    m_windows->OnScriptMessage(new TMessage(TMessage::kButtonPress, "second"));
    lua_State* state = m_script->GetState();
    luaL_loadstring(state, "ran = true");
    TLuaFunction command(state);
    m_script->OnScriptMessage(nullptr, &command);
    EXPECT_EQ(Peek("#gMessageQueue .. gMessageQueue[1].name .. gMessageQueue[2].name"), "2firstsecond");
    EXPECT_EQ(Peek("#gCommandQueue"), "1");

    // A queue the script threw away is made again rather than losing the message.
    ASSERT_TRUE(Run("gMessageQueue = nil"));
    m_windows->OnScriptMessage(new TMessage(TMessage::kButtonPress, "third"));
    EXPECT_EQ(Peek("gMessageQueue[1].name"), "third");

    // A coroutine that yields elsewhere than in the wait is busy too.
    Start("coroutine.yield() HandleGetMessage()");
    ASSERT_TRUE(Waiting());
    m_windows->OnScriptMessage(new TMessage(TMessage::kButtonPress, "while busy"));
    EXPECT_EQ(Peek("gMessageQueue[2].name"), "while busy");
}

TEST_F(WindowScriptMessageTest, ACommandWithAMessageReachesTheWaitAndACommandAloneComesWithCommandOnly)
{
    Start("m, c = HandleGetMessage() first = m.name .. tostring(c()) "
          "m, c = HandleGetMessage() second = m.type .. tostring(c()) HandleGetMessage()");
    lua_State* state = m_script->GetState();
    luaL_loadstring(state, "return 'ran'");
    TLuaFunction command(state);
    m_windows->OnScriptMessage(new TMessage(TMessage::kButtonPress, "ok"), &command);
    EXPECT_EQ(Peek("first"), "okran");
    m_windows->OnScriptMessage(nullptr, &command);
    EXPECT_EQ(Peek("second"), "8ran");
}

TEST_F(WindowScriptMessageTest, RunFunctionDuringAWaitIsHandedToTheWaitingCoroutine)
{
    Start("while true do local m, c = HandleGetMessage() if c then c() handed = (handed or 0) + 1 end end");
    ASSERT_TRUE(Waiting());
    ASSERT_TRUE(Run("ranInside = coroutine.running() ~= nil"));
    EXPECT_EQ(Peek("handed"), "1");
    EXPECT_EQ(Peek("ranInside"), "true");
    EXPECT_TRUE(Waiting());
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A command that fails in the waiting coroutine has run there: the call fails with its error,
// logged once, and the command is not run again outside. So too for one stopped for running on.
// The failure ends the coroutine; its error is dropped from the stack it was left on, and the
// ended coroutine's, which the collector may take, is not touched.
TEST_F(WindowScriptMessageTest, ACommandThatFailsInTheWaitRunsOnceAndFailsTheCall)
{
    const SteppingScriptClock clock;
    struct TFailingCommand
    {
        const char* what;
        const char* source;
        const char* error;
    } const cases[] = {
        {"an error", "runs = runs + 1 error('broken')",
         "Lua error: [string \"runs = runs + 1 error('broken')\"]:1: broken\n"},
        {"a loop that never waits", "runs = runs + 1 while true do end",
         "Lua error: stopped: it ran for more than 10 s without waiting\n"},
    };
    for (const TFailingCommand& test : cases)
    {
        SCOPED_TRACE(test.what);
        ASSERT_TRUE(Run("runs = 0"));
        Start("while true do local m, c = HandleGetMessage() if c then c() end end");
        ASSERT_TRUE(Waiting());
        lua_State* main = TScript::MainStateOf(m_script->GetState());
        const int mainTop = lua_gettop(main);
        ClearLog();
        EXPECT_FALSE(Run(test.source));
        EXPECT_FALSE(Waiting());
        EXPECT_EQ(lua_gettop(main), mainTop);
        EXPECT_EQ(Peek("runs"), "1");
        const std::string log = LogText();
        EXPECT_EQ(Occurrences(log, "Lua error: "), 1u) << log;
        EXPECT_EQ(Occurrences(log, test.error), 1u) << log;
        // The caller gets the error message.
        EXPECT_EQ(Occurrences(log, std::string("DoLuaString ") + test.source + " Lua Error: "), 1u) << log;
        EXPECT_EQ(Eval("'usable'"), "usable");
    }
}

TEST_F(WindowScriptMessageTest, ACommandFromInsideTheRunningCoroutineIsQueued)
{
    // The coroutine runs a script call of its own: it cannot take a command now.
    lua_State* state = m_script->GetState();
    lua_pushcfunction(state,
                      [](lua_State* inner)
                      {
                          TScript* script = TScript::FromState(inner);
                          luaL_loadstring(script->GetState(), "queued = true");
                          script->InjectFunction();
                          return 0;
                      });
    lua_setglobal(state, "InjectFromInside");
    Start("InjectFromInside() HandleGetMessage()");
    EXPECT_EQ(Peek("#gCommandQueue"), "1");
    EXPECT_EQ(Peek("queued"), "nil");
}

// Messages resume only the coroutine the script runs as: a coroutine the script made fails its
// wait with an error naming the script's line (not the window system's), and leaves the script's
// own coroutine as it was, so a plain yield after it is resumed at the next update.
TEST_F(WindowScriptMessageTest, ACoroutineTheScriptMadeCannotWaitForMessages)
{
    Start("okPause, pauseError = pcall(coroutine.wrap(function() Pause(10) end)) "
          "okWait, waitError = pcall(coroutine.wrap(function() HandleGetMessage() end)) "
          "Yield() afterYield = true HandleGetMessage()");
    Update(100);
    EXPECT_EQ(Peek("afterYield"), "true");
    for (const char* call : {"Pause", "Wait"})
    {
        SCOPED_TRACE(call);
        EXPECT_EQ(Peek(std::string("ok") + call), "false");
        const std::string error = Peek(std::string(call == std::string("Pause") ? "pause" : "wait") + "Error");
        EXPECT_EQ(error.find("[string \"return function() okPause"), 0u) << error;
        EXPECT_NE(error.find(":1: HandleGetMessage: a coroutine the script made cannot wait"), std::string::npos)
            << error;
    }
}

TEST_F(WindowScriptMessageTest, ADeferredCommandRunsOutsideTheCoroutineAndAnswersItsYield)
{
    Start("gDeferredCommand = function() return coroutine.running() == nil and 42 end "
          "answer = coroutine.yield() HandleGetMessage()");
    EXPECT_EQ(Peek("answer"), "42");
    EXPECT_EQ(Peek("gDeferredCommand"), "nil");
}

TEST_F(WindowScriptMessageTest, TimeOutsReturnNothingWhenDueAndAWaitWithoutOneNeedsAMessage)
{
    Start("afterTimeout = select('#', HandleGetMessage(100)) "
          "local m = HandleGetMessage(nil) afterNil = 'returned ' .. tostring(m) "
          "m = HandleGetMessage() gotMessage = m.name "
          "coroutine.yield() afterYield = true HandleGetMessage()");
    Update(60);
    EXPECT_EQ(Peek("afterTimeout"), "nil");
    Update(40);
    EXPECT_EQ(Peek("afterTimeout"), "0");
    EXPECT_EQ(Peek("afterNil"), "nil");
    Update();
    EXPECT_EQ(Peek("afterNil"), "returned nil");
    // The nil time-out counts 0: the next update returns.
    EXPECT_EQ(Peek("gotMessage"), "nil");
    Update(100000);
    EXPECT_EQ(Peek("gotMessage"), "nil");
    m_windows->OnScriptMessage(new TMessage(TMessage::kGeneric, "hello"));
    EXPECT_EQ(Peek("gotMessage"), "hello");
    // A plain yield after a message is resumed at the next update.
    EXPECT_EQ(Peek("afterYield"), "nil");
    Update();
    EXPECT_EQ(Peek("afterYield"), "true");
}

TEST_F(WindowScriptMessageTest, AScriptTickEventResumesTheWaitingScriptOnce)
{
    Start("while true do HandleGetMessage() ticks = (ticks or 0) + 1 end");
    TInputEvent tick;
    tick.type = TInputEvent::kScriptTick;
    m_windows->HandleEvent(tick);
    EXPECT_EQ(Peek("ticks"), "1");
    Update(1000);
    EXPECT_EQ(Peek("ticks"), "1");
    m_windows->HandleEvent(tick);
    EXPECT_EQ(Peek("ticks"), "2");
}

TEST_F(WindowScriptMessageTest, AWaitOutsideACoroutineReturnsAtOnce)
{
    ClearLog();
    EXPECT_EQ(Eval("select('#', HandleGetMessage(1))"), "0");
    EXPECT_TRUE(Logged("HandleGetMessage: called outside a coroutine"));
}

TEST_F(WindowScriptMessageTest, ACoroutineThatEndsOnAMessageEndsTheWait)
{
    Start("m = HandleGetMessage()");
    m_windows->OnScriptMessage(new TMessage(TMessage::kGeneric, "last"));
    EXPECT_EQ(Peek("m.name"), "last");
    EXPECT_EQ(m_script->GetWaitState(), TWindowScript::kWaitEnded);
    EXPECT_FALSE(Waiting());
}

} // namespace
} // namespace HV50
