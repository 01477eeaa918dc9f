/*
 * Checks how C++ objects hold Lua values and read tables with defaults for what is missing. Most
 * tests push a value onto a bare Lua state, let a wrapper take it off the stack, read through the
 * wrapper and then check that the stack is level again. Lifetimes are observed through a weak
 * table, whose entry turns nil once nothing else refers to the value. The last test needs a whole
 * TScript, since script calls are what end the life of pending tables.
 */
#include "core/ui/TLuaTable.h"

#include "core/ui/TLuaFunction.h"
#include "tests/core/ui/LuaStateTest.h"
#include "tests/core/ui/ScriptTestSupport.h"

#include <functional>
#include <memory>

namespace HV50
{
namespace
{

class TLuaTableTest : public LuaStateTest
{
protected:
    // Makes the value of the expression weakly reachable only, as weak.v, and pushes it.
    void PushWatched(const std::string& expression)
    {
        Run("weak = setmetatable({}, {__mode = 'v'}); weak.v = " + expression);
        PushValue("weak.v");
    }
    bool Alive()
    {
        // A full collection has to come first, because a weak entry stays readable until the
        // collector has cleared it.
        Collect();
        return Eval("weak.v") != "nil";
    }

    std::unique_ptr<TLuaTable> Description()
    {
        // The unnamed values become elements 1 to 4: a string, a number, a table of two numbers
        // and another string. 'inherited' is found only through the metatable.
        PushValue("setmetatable({name = 'box', w = 12, s = '7', flag = false, 'first', 3.5, {0.1, 0.25},"
                  " 'no colour'}, {__index = {inherited = 'yes'}})");
        return std::make_unique<TLuaTable>(m_state);
    }
};

TEST_F(TLuaTableTest, WrappersKeepTheirValueUntilDeleted)
{
    const struct
    {
        const char* expression;
        std::function<std::unique_ptr<TLuaObjectWrapper>(lua_State*)> wrap;
    } cases[] = {
        {"{}", [](lua_State* s) { return std::make_unique<TLuaTable>(s); }},
        {"function() end", [](lua_State* s) { return std::make_unique<TLuaFunction>(s); }},
    };
    for (const auto& c : cases)
    {
        PushWatched(c.expression);
        auto wrapper = c.wrap(m_state);
        // The constructor has popped the value, so from here on the wrapper holds the only strong
        // reference.
        EXPECT_EQ(lua_gettop(m_state), 0);
        EXPECT_TRUE(Alive()) << c.expression;
        wrapper->Push(m_state);
        lua_setglobal(m_state, "pushed");
        EXPECT_EQ(Eval("rawequal(pushed, weak.v)"), "true") << c.expression;
        // The global is a strong reference too and would keep the value alive after the wrapper is
        // gone.
        Run("pushed = nil");
        wrapper.reset();
        EXPECT_FALSE(Alive()) << c.expression;
    }
}

TEST_F(TLuaTableTest, CopiesAreIndependent)
{
    PushWatched("{}");
    auto first = std::make_unique<TLuaTable>(m_state);
    TLuaTable second(*first);
    first.reset();
    EXPECT_TRUE(Alive());
    second.Push(m_state);
    lua_setglobal(m_state, "pushed");
    EXPECT_EQ(Eval("rawequal(pushed, weak.v)"), "true");
}

TEST_F(TLuaTableTest, FieldGetters)
{
    const auto table = Description();
    // The defaults "dflt" and -1 come back only for a missing field. A value of the wrong type is
    // converted instead: 'box' reads as the number 0, and false as an empty string and 0.
    const struct
    {
        const char* key;
        const char* text;
        double number;
    } fields[] = {
        {"name", "box", 0}, {"w", "12", 12},         {"s", "7", 7},
        {"flag", "", 0},    {"missing", "dflt", -1}, {"inherited", "yes", 0},
    };
    for (const auto& f : fields)
    {
        EXPECT_STREQ(table->GetString(f.key, "dflt").c_str(), f.text) << f.key;
        EXPECT_EQ(table->GetNumber(f.key, -1), f.number) << f.key;
    }
    EXPECT_STREQ(table->GetStringAt(1, "dflt").c_str(), "first");
    EXPECT_STREQ(table->GetStringAt(2, "dflt").c_str(), "3.5");
    EXPECT_STREQ(table->GetStringAt(9, "dflt").c_str(), "dflt");
    EXPECT_EQ(table->GetNumberAt(2, -1), 3.5);
    EXPECT_EQ(table->GetNumberAt(9, -1), -1);

    EXPECT_EQ(table->GetTableAt(1), nullptr);
    EXPECT_EQ(table->GetTableAt(9), nullptr);
    const auto inner = table->GetTableAt(3);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetNumberAt(2, -1), 0.25);

    const TColor fallback(0.5f, 0.5f, 0.5f, 1.0f);
    // The element has only two components, 0.1 and 0.25, so the third and fourth come from the
    // fallback.
    EXPECT_EQ(table->GetColorAt(3, fallback), TColor(0.1f, 0.25f, 0.5f, 1.0f));
    EXPECT_EQ(table->GetColorAt(4, fallback), fallback);
    EXPECT_EQ(table->GetColorAt(9, fallback), fallback);

    ASSERT_TRUE(table->PushField("name"));
    EXPECT_STREQ(lua_tostring(m_state, -1), "box");
    ASSERT_TRUE(table->PushField("flag")); // false is a value
    EXPECT_TRUE(lua_isboolean(m_state, -1));
    // Each successful PushField leaves its value on the stack for the caller to remove. The failed
    // PushElement below leaves nothing.
    EXPECT_EQ(lua_gettop(m_state), 2);
    lua_settop(m_state, 0);
    EXPECT_FALSE(table->PushElement(9));
    EXPECT_EQ(lua_gettop(m_state), 0);
}

TEST_F(TLuaTableTest, AValueThatIsNotATableHasNoFields)
{
    // With Lua's string library open, indexing a string finds functions such as len through its
    // metatable. The wrapper must not report those as fields.
    lua_pushstring(m_state, "text");
    const TLuaTable notATable(m_state);
    EXPECT_FALSE(notATable.PushField("len"));
    EXPECT_FALSE(notATable.PushElement(1));
    EXPECT_STREQ(notATable.GetString("len", "dflt").c_str(), "dflt");
    EXPECT_EQ(lua_gettop(m_state), 0);
}

TEST_F(TLuaTableTest, AFailingMetamethodReadsAsMissing)
{
    // The error is raised inside the lookup itself. It must end in the log, with the default
    // returned and the stack level.
    PushValue("setmetatable({}, {__index = function(t, k) error('no field ' .. k) end})");
    const TLuaTable table(m_state);
    EXPECT_STREQ(table.GetString("font", "dflt").c_str(), "dflt");
    EXPECT_EQ(lua_gettop(m_state), 0);
    EXPECT_TRUE(m_log.Contains("no field font"));
}

class TLuaTablePendingTest : public ScriptTest
{
};

TEST_F(TLuaTablePendingTest, PendingTableLivesUntilTheNextScriptCall)
{
    TScript script;
    lua_State* state = script.GetState();
    ASSERT_TRUE(
        script.DoLuaString("weak = setmetatable({}, {__mode = 'v'}); weak.v = {}; return weak.v", -1, 1));
    TLuaTable* table = TLuaTable::AddToPendingDeletes(std::make_unique<TLuaTable>(state));
    ASSERT_NE(table, nullptr);
    // The collection is run directly on the state, since a DoLuaString call here would already be
    // the next script call.
    lua_gc(state, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Eval(script, "weak.v ~= nil"), "true");
    ASSERT_TRUE(script.DoLuaString("collectgarbage()"));
    EXPECT_EQ(Eval(script, "weak.v"), "nil");
}

} // namespace
} // namespace HV50
