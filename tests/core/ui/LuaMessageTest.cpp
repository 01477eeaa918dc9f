/*
 * Pushes messages into a bare Lua state and checks what scripts can read from them, which values
 * ToMessage accepts, and when a message is deleted. Most tests store the pushed userdata in a
 * global, then read it back through Eval as text. The lifetime tests drop references one at a time
 * and run a full collection after each step, comparing a shared deletion counter. The last two
 * tests cover TLuaMessageWrapper, which takes its userdata from the top of the stack.
 */
#include "core/ui/LuaMessageUserdata.h"
#include "core/base/Log.h"
#include "core/ui/TLuaMessageWrapper.h"
#include "core/ui/TMessage.h"
#include "core/ui/TWindow.h"
#include "tests/core/ui/LuaStateTest.h"

#include <memory>

namespace HV50
{
namespace
{

int g_deletedMessages = 0;

class CountedMessage : public TMessage
{
public:
    using TMessage::TMessage;
    ~CountedMessage() override { ++g_deletedMessages; }
};

class LuaMessageTest : public LuaStateTest
{
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        // Closing the previous test's state finalizes the messages it still held, which can raise
        // the counter after that test's last check, so each test starts again from zero.
        g_deletedMessages = 0;
    }
    // Pops the top of the stack, so the global becomes the value's only holder unless a copy was
    // pushed first.
    void SetGlobal(const char* name) { lua_setglobal(m_state, name); }
};

TEST_F(LuaMessageTest, ScriptReadsTypeAndNameOnly)
{
    TWindow sender;
    // The sender is set on purpose: the nil expected for msg.sender then means the field is
    // withheld, not that it is empty.
    PushMessage(m_state, new TMessage(TMessage::kUserMessageBase + 7, "hello", &sender));
    SetGlobal("msg");
    const struct
    {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"msg.type", "1007"}, {"msg.name", "hello"}, {"msg.sender", "nil"},
        {"msg.foo", "nil"},   {"msg[1]", "nil"},     {"type(msg)", "userdata"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(LuaMessageTest, ToMessageFindsOnlyMessageUserdata)
{
    auto* message = new TMessage(TMessage::kButtonPress, "ok");
    PushMessage(m_state, message);
    EXPECT_EQ(ToMessage(m_state, -1), message);
    lua_pop(m_state, 1);

    lua_pushnil(m_state);
    EXPECT_EQ(ToMessage(m_state, -1), nullptr);
    lua_pop(m_state, 1);
    // Nil is the one wrong value that passes without a log line; those below must each log one.
    EXPECT_FALSE(m_log.Contains("not a message"));

    // A foreign full userdata with its own metatable, a light userdata, a table and a number.
    const struct
    {
        const char* name;
        void (*push)(lua_State*);
    } foreign[] = {
        {"full userdata", [](lua_State* s) { luaL_dostring(s, "return newproxy(true)"); }},
        {"light userdata", [](lua_State* s) { lua_pushlightuserdata(s, s); }},
        {"table", [](lua_State* s) { lua_newtable(s); }},
        {"number", [](lua_State* s) { lua_pushnumber(s, 42); }},
    };
    for (const auto& value : foreign)
    {
        m_log.Clear();
        Log(value.name); // a line like the one before would be counted, not written again
        value.push(m_state);
        const int top = lua_gettop(m_state);
        EXPECT_EQ(ToMessage(m_state, -1), nullptr) << value.name;
        EXPECT_EQ(lua_gettop(m_state), top);
        EXPECT_TRUE(m_log.Contains("is not a message")) << value.name;
        lua_pop(m_state, 1);
    }
}

TEST_F(LuaMessageTest, MetamethodsRefuseForeignUserdata)
{
    PushMessage(m_state, new CountedMessage(TMessage::kGeneric, "mine"));
    // Scripts do not see the metatable; code that got hold of its functions anyway gains nothing.
    ASSERT_TRUE(lua_getmetatable(m_state, -1));
    // The metatable lies above the message on the stack, so it has to be stored first.
    SetGlobal("meta");
    SetGlobal("msg");
    PushMessage(m_state, nullptr);
    SetGlobal("empty");
    // Lua's getmetatable returns the __metatable field when there is one, while the C call above
    // ignores that field and gets the real table.
    EXPECT_EQ(Eval("getmetatable(msg)"), "false");
    ASSERT_EQ(luaL_dostring(m_state, "other = newproxy(true)"), 0);

    // select('#') counts results, so "0" means that nothing was returned, which a single nil would
    // not satisfy.
    EXPECT_EQ(Eval("select('#', meta.__index(other, 'type'))"), "0");
    EXPECT_EQ(Eval("select('#', meta.__index(empty, 'type'))"), "0");
    EXPECT_EQ(Eval("(pcall(meta.__gc, other))"), "true");
    EXPECT_EQ(Eval("(pcall(meta.__gc, empty))"), "true");
    EXPECT_EQ(g_deletedMessages, 0);
    EXPECT_EQ(Eval("msg.name"), "mine");
}

TEST_F(LuaMessageTest, CollectorDeletesTheMessage)
{
    PushMessage(m_state, new CountedMessage(TMessage::kGeneric, "gone"));
    SetGlobal("msg");
    Collect();
    EXPECT_EQ(g_deletedMessages, 0);
    lua_pushnil(m_state);
    SetGlobal("msg");
    Collect();
    EXPECT_EQ(g_deletedMessages, 1);
}

TEST_F(LuaMessageTest, WrapperCarriesTheScriptsOwnUserdata)
{
    TWindow sender;
    auto* carried = new CountedMessage(TMessage::kCloseWindow, "dialog", &sender);
    PushMessage(m_state, carried);
    // One copy goes to the global and the other is consumed by the wrapper's constructor, which
    // leaves the stack empty.
    lua_pushvalue(m_state, -1);
    SetGlobal("posted");
    auto wrapper = std::make_unique<TLuaMessageWrapper>(m_state);
    EXPECT_EQ(lua_gettop(m_state), 0);

    EXPECT_EQ(wrapper->GetType(), TMessage::kCloseWindow);
    EXPECT_STREQ(wrapper->GetName().c_str(), "dialog");
    EXPECT_EQ(wrapper->GetSender(), &sender);
    // The same pointer comes back: the message is shared with the script, not copied.
    EXPECT_EQ(wrapper->Unwrap(), carried);
    EXPECT_STREQ(wrapper->GetClassName(), "TLuaMessageWrapper");
    EXPECT_TRUE(wrapper->IsKindOf(TLuaMessageWrapper::ClassId()));
    EXPECT_TRUE(wrapper->IsKindOf(TMessage::ClassId()));
    EXPECT_FALSE(TMessage().IsKindOf(TLuaMessageWrapper::ClassId()));

    // The script drops its reference: the wrapper alone keeps the userdata.
    lua_pushnil(m_state);
    SetGlobal("posted");
    Collect();
    EXPECT_EQ(g_deletedMessages, 0);
    wrapper->PushUserdata(m_state);
    SetGlobal("received");
    EXPECT_EQ(Eval("received.name"), "dialog");

    wrapper.reset();
    lua_pushnil(m_state);
    SetGlobal("received");
    Collect();
    // Exactly one deletion, and only once both the wrapper and the global are gone.
    EXPECT_EQ(g_deletedMessages, 1);
}

TEST_F(LuaMessageTest, WrapperOfAWrongValueCarriesAnEmptyMessage)
{
    lua_pushstring(m_state, "not a message");
    // The string is popped like a real message, and a generic one of type 0 takes its place, so
    // Unwrap and PushUserdata still work.
    TLuaMessageWrapper wrapper(m_state);
    EXPECT_EQ(lua_gettop(m_state), 0);
    EXPECT_EQ(wrapper.GetType(), TMessage::kGeneric);
    EXPECT_STREQ(wrapper.GetName().c_str(), "");
    EXPECT_EQ(wrapper.GetSender(), nullptr);
    ASSERT_NE(wrapper.Unwrap(), nullptr);
    wrapper.PushUserdata(m_state);
    SetGlobal("received");
    EXPECT_EQ(Eval("received.type"), "0");
}

} // namespace
} // namespace HV50
