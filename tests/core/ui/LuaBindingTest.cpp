// Generated thunks: how Lua values become parameters and results become Lua values, for
// operations of an object, plain functions and raw operations.

#include "core/ui/LuaBinding.h"

#include "core/ui/TMessage.h"
#include "tests/core/ui/ScriptTestSupport.h"

#include <string>

namespace HV50
{
namespace
{

// The target of the bound operations, with a method for each kind of parameter and result under
// test. The void methods leave what they received in fields, since a script gets nothing back from
// them.
struct TProbe
{
    TString Text(const TString& text) { return TString("[") + text + "]"; }
    int Truncate(int number) { return number; }
    double Sum(double a, double b) { return a + b; }
    bool Flag(bool flag) { return flag; }
    // Takes the Lua state itself, pushes its own results and returns their number. The argument
    // count is read before anything is pushed: Raw(1, 2, 3) gives 3 and "two".
    int Raw(lua_State* state)
    {
        lua_pushnumber(state, lua_gettop(state));
        lua_pushstring(state, "two");
        return 2;
    }
    void Remember(int number) { remembered = number; }
    void Label(const TString& name, const TString& text)
    {
        remembered = name.ByteLength();
        labelBytes = text.ByteLength();
    }
    // Raises a Lua error while a converted text argument is alive.
    int Fail(lua_State* state)
    {
        // luaL_error does not return here, so the text is still alive when the call is abandoned.
        const TString text = LuaBinding::TArgument<TString>::Read(state, 1);
        return luaL_error(state, "refused %s", text.c_str());
    }

    // Runs a script before it reads the table it was given.
    double ReadAfterNestedScript(TLuaTable* table)
    {
        // The nested run comes before the read on purpose: a table released when an inner script
        // ends would be gone by the next line. The results -2 and -1 tell a missing table from a
        // missing number.
        script->DoLuaString("nested = (nested or 0) + 1");
        return table ? table->GetNumber("a", -1) : -2;
    }

    TScript* script = nullptr;
    int remembered = 0;
    int labelBytes = 0;
};

// A plain function, bound without an object; the script sees its result as a table with type and
// name fields.
TMessage* MakeMessage(int type, const TString& name)
{
    return new TMessage(type, name);
}

class LuaBindingTest : public OneScriptTest
{
protected:
    void SetUp() override
    {
        OneScriptTest::SetUp();
        // Set before a script can run, because ReadAfterNestedScript uses the pointer unchecked.
        m_probe.script = m_script.get();
        lua_State* state = m_script->GetState();
        LuaBinding::BindOperation<&TProbe::Text>(state, "Text", &m_probe);
        LuaBinding::BindOperation<&TProbe::Truncate>(state, "Truncate", &m_probe);
        LuaBinding::BindOperation<&TProbe::Sum>(state, "Sum", &m_probe);
        LuaBinding::BindOperation<&TProbe::Flag>(state, "Flag", &m_probe);
        LuaBinding::BindOperation<&TProbe::Raw>(state, "Raw", &m_probe);
        LuaBinding::BindOperation<&TProbe::Remember>(state, "Remember", &m_probe);
        LuaBinding::BindOperation<&TProbe::Label>(state, "Label", &m_probe);
        LuaBinding::BindOperation<&TProbe::Fail>(state, "Fail", &m_probe);
        LuaBinding::BindOperation<&TProbe::ReadAfterNestedScript>(state, "ReadAfterNestedScript", &m_probe);
        LuaBinding::BindFunction<&MakeMessage>(state, "MakeMessage");
    }

    TProbe m_probe;
};

TEST_F(LuaBindingTest, ArgumentsAndResultsConvertByTheirTypes)
{
    // Numbers become text, but nil, tables and missing arguments become empty text. Integers are
    // cut towards zero (-2.7 gives -2), held at the int limit (1e300 gives 2147483647) and 0 for
    // not-a-number. Flag(0) is false, although 0 counts as true in Lua itself.
    const struct
    {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"Text(12)", "[12]"},
        {"Text('abc')", "[abc]"},
        {"Text(nil)", "[]"},
        {"Text({})", "[]"},
        {"Text()", "[]"},
        {"Truncate('12')", "12"},
        {"Truncate()", "0"},
        {"Truncate(3.9)", "3"},
        {"Truncate(-2.7)", "-2"},
        {"Truncate(1e300)", "2147483647"},
        {"Truncate(0/0)", "0"},
        {"Sum(1.25, '2')", "3.25"},
        {"Sum(1)", "1"},
        {"Flag(true)", "true"},
        {"Flag(1)", "true"},
        {"Flag(0)", "false"},
        {"Flag(nil)", "false"},
        {"type(Flag(true))", "boolean"},
        {"select('#', Raw(1, 2, 3))", "2"},
        {"Raw(1, 2, 3)", "3"},
        {"select('#', Remember(7))", "0"},
        {"MakeMessage(1000, 'x').type", "1000"},
        {"MakeMessage(1000, 'x').name", "x"},
        {"MakeMessage(1000, 'x').sender", "nil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    Eval("Remember(7.8)");
    EXPECT_EQ(m_probe.remembered, 7);
}

TEST_F(LuaBindingTest, ATableArgumentOutlivesAScriptRunByTheOperation)
{
    // The operation runs a nested script before it reads its table: the table stays anchored
    // until the outermost call has ended.
    EXPECT_EQ(Eval("ReadAfterNestedScript({a = 5})"), "5");
    // Two calls in one expression give 6 + 7 = 13; with the call above, the nested script has then
    // run three times.
    EXPECT_EQ(Eval("ReadAfterNestedScript({a = 6}) + ReadAfterNestedScript({a = 7})"), "13");
    EXPECT_EQ(Eval("nested"), "3");
}

TEST_F(LuaBindingTest, ErrorsInsideABoundOperationReachTheCallerAsLuaErrors)
{
    // pcall calls Fail directly, not from a line of Lua, so the message carries no file and line
    // in front.
    EXPECT_EQ(Eval("select(2, pcall(Fail, 'this'))"), "refused this");
    EXPECT_EQ(Eval("pcall(Fail, 'this')"), "false");
    // A further call must still work after the errors.
    EXPECT_EQ(Eval("Text('after')"), "[after]");
}

// The engine keeps no text past the bound: the call fails at the script's line, before the
// operation runs, and the texts already read are released.
TEST_F(LuaBindingTest, ATextPastTheBoundFailsTheCallAtTheScriptsLine)
{
    const std::string bound = std::to_string(ScriptKeepLimits::TextBytes);
    // A text of exactly the bound is accepted.
    EXPECT_EQ(Eval("select('#', Label('name', string.rep('x', " + bound + ")))"), "0");
    EXPECT_EQ(m_probe.labelBytes, static_cast<int>(ScriptKeepLimits::TextBytes));

    // Cleared so that a zero at the end proves that Label did not run for the longer text.
    m_probe.labelBytes = 0;
    const std::string failure =
        Eval("select(2, pcall(function()\n Label('name', string.rep('x', " + bound + " + 1)) end))");
    EXPECT_NE(failure.find("]:2: Label: a text of " + std::to_string(ScriptKeepLimits::TextBytes + 1) +
                           " bytes; the engine keeps at most " + bound),
              std::string::npos)
        << failure;
    EXPECT_EQ(m_probe.labelBytes, 0);
    EXPECT_EQ(Eval("Text('after')"), "[after]");
}

} // namespace
} // namespace HV50
