/*
 * Runs TWindowStyle's typed getters against Lua tables and checks which value wins, what is
 * logged, and that the Lua stack comes back empty. The fixture wraps a description table in a
 * TLuaTable and builds the style on it; a key missing there is looked up in the global
 * gCurrentDefaultStyle and then along its parent links. Tests change those globals by running more
 * script after the style is built, which works because each lookup reads the tables afresh. The
 * placement test carries such a description through to a window's rectangle.
 */
#include "core/ui/TWindowStyle.h"

#include "core/ui/ScriptKeepLimits.h"
#include "core/ui/TLuaFunction.h"
#include "core/ui/TLuaTable.h"
#include "core/ui/TWindow.h"
#include "tests/core/ui/LuaStateTest.h"

#include <array>
#include <memory>

namespace HV50
{
namespace
{

// A description over a two-level default style chain.
class TWindowStyleTest : public LuaStateTest
{
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        // The literals join into one chunk without line breaks, which Lua accepts between
        // statements. Writing font = nil stores no key, so a lookup of font goes on to root and
        // finds 'serif'.
        Run("root = {font = 'serif', size = 9, sound = 'click'}"
            "gCurrentDefaultStyle = {parent = root, font = nil, visible = true, colour = {1, 0.5}}"
            "description = {name = 'ok', x = 80010, w = '40', visible = false, answer = 'yes',"
            "  colour = {0.25, 0.5, 0.75, 1}, tint = 3, items = {'a', 'b'}, onPress = function() end,"
            "  size = {}, parent = {hidden = 'not followed'}}");
        // The TLuaTable constructor takes the pushed value off the stack, as the empty stack
        // expected in TearDown shows.
        PushValue("description");
        m_table = std::make_unique<TLuaTable>(m_state);
        m_style = std::make_unique<TWindowStyle>(m_table.get());
    }
    void TearDown() override
    {
        // This holds for each test of the fixture, so a test that pushes a value must pop it or
        // hand it to a TLuaTable before it ends.
        EXPECT_EQ(lua_gettop(m_state), 0) << "a getter left the stack changed";
        // The style was built on a plain pointer to the table, and the table on the Lua state, so
        // they go in the reverse order of creation.
        m_style.reset();
        m_table.reset();
        LuaStateTest::TearDown();
    }

    std::unique_ptr<TLuaTable> m_table;
    std::unique_ptr<TWindowStyle> m_style;
};

TEST_F(TWindowStyleTest, LooksUpTheDescriptionThenTheStyleChain)
{
    const struct
    {
        const char* key;
        const char* text;
    } cases[] = {
        {"name", "ok"},     // the description
        {"font", "serif"},  // the default style's parent
        {"sound", "click"}, // the same
        {"hidden", "dflt"}, // the description's own parent is not followed
        {"missing", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(m_style->GetString(c.key, "dflt").c_str(), c.text) << c.key;

    EXPECT_EQ(m_style->GetNumber("x", 0), 80010);
    EXPECT_EQ(m_style->GetNumber("w", 0), 40); // numeric text converts
    EXPECT_EQ(m_style->GetNumber("missing", -1), -1);
    EXPECT_STREQ(m_style->GetString("x", "").c_str(), "80010");
}

// A value of the wrong kind ends the lookup instead of passing it on to the style chain. GetTable
// takes no default, so it answers null for this as well as for a missing key.
TEST_F(TWindowStyleTest, WrongKindsGiveTheDefaultAndAreLogged)
{
    EXPECT_EQ(m_style->GetNumber("size", 7), 7); // the description's table hides the style's 9
    EXPECT_TRUE(m_log.Contains("TWindowStyle: size is a table, not a number"));
    EXPECT_STREQ(m_style->GetString("items", "dflt").c_str(), "dflt");
    EXPECT_TRUE(m_log.Contains("TWindowStyle: items is a table, not text"));
    const TColor fallback(1, 1, 1, 1);
    EXPECT_EQ(m_style->GetColor("tint", fallback), fallback);
    EXPECT_TRUE(m_log.Contains("TWindowStyle: tint is a number, not a colour table"));
    EXPECT_EQ(m_style->GetTable("name"), nullptr);
    EXPECT_TRUE(m_log.Contains("TWindowStyle: name is a string, not a table"));
}

// GetBool treats the wrong kind differently from the other getters: it gives false, not the
// caller's default. Both answer and list are asked with a default of true and still read as false.
TEST_F(TWindowStyleTest, Flags)
{
    Run("description.zero = 0; description.one = 1; description.list = {}");
    const struct
    {
        const char* key;
        bool defaultValue;
        bool expected;
        const char* logged;
    } cases[] = {
        {"visible", true, false, nullptr}, // false in the description beats the style's true
        {"missing", true, true, nullptr},
        {"zero", true, false, nullptr},
        {"one", false, true, nullptr},
        {"answer", true, false, "PopBool used on lua string yes"},
        {"list", true, false, "PopBool used on a type that isn't a number, a boolean, or nil. (type: 5)"},
    };
    for (const auto& c : cases)
    {
        m_log.Clear();
        EXPECT_EQ(m_style->GetBool(c.key, c.defaultValue), c.expected) << c.key;
        if (c.logged)
            EXPECT_TRUE(m_log.Contains(c.logged)) << c.key;
        else
            EXPECT_EQ(m_log.Text(), "") << c.key;
        EXPECT_EQ(lua_gettop(m_state), 0) << c.key;
    }
    // Assigning nil removes the key, so the lookup now reaches the default style. The default
    // passed is false, so a true can only come from there.
    Run("description.visible = nil");
    EXPECT_TRUE(m_style->GetBool("visible", false)) << "the default style's true";
}

TEST_F(TWindowStyleTest, ColoursTablesAndFunctions)
{
    EXPECT_EQ(m_style->GetColor("colour", {}), TColor(0.25f, 0.5f, 0.75f, 1));
    Run("description.colour = nil");
    EXPECT_EQ(m_style->GetColor("colour", TColor(9, 9, 9, 9)), TColor(1, 0.5f, 0, 0)); // missing elements 0
    EXPECT_EQ(m_style->GetColor("missing", TColor(9, 9, 9, 9)), TColor(9, 9, 9, 9));

    const auto items = m_style->GetTable("items");
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(items->GetStringAt(2, "").c_str(), "b");
    EXPECT_EQ(m_style->GetTable("missing"), nullptr);

    const auto press = m_style->GetFunction("onPress");
    ASSERT_NE(press, nullptr);
    press->Push(m_state);
    EXPECT_TRUE(lua_isfunction(m_state, -1));
    lua_pop(m_state, 1);
    EXPECT_NE(m_style->GetFunction("name"), nullptr); // any kind of value is wrapped
    EXPECT_EQ(m_style->GetFunction("missing"), nullptr);
}

// With a string in place of the table, a key is looked up among the globals first: font gives the
// global text, not root's 'serif'. No global is called sound, so that key goes on to root.
TEST_F(TWindowStyleTest, ADescriptionThatIsNotATableReadsGlobals)
{
    Run("font = 'global font'");
    lua_pushstring(m_state, "not a table");
    TLuaTable text(m_state);
    const TWindowStyle style(&text);
    EXPECT_STREQ(style.GetString("font", "").c_str(), "global font");
    EXPECT_STREQ(style.GetString("sound", "").c_str(), "click");
}

TEST_F(TWindowStyleTest, AFailingLookupReadsAsMissing)
{
    // Lua calls __index only for keys the table lacks, so sound raises the error while the keys
    // set in SetUp would still read normally.
    Run("setmetatable(description, {__index = function(t, k) error('no ' .. k) end})");
    EXPECT_STREQ(m_style->GetString("sound", "dflt").c_str(), "click"); // on along the style chain
    EXPECT_TRUE(m_log.Contains("Lua error: [string"));
    EXPECT_TRUE(m_log.Contains("no sound"));
}

TEST_F(TWindowStyleTest, ATextPastTheBoundGivesTheDefault)
{
    // The bound is inclusive: a text of exactly TextBytes bytes is kept whole, and one byte more
    // gives the default rather than a shortened text.
    const std::string bound = std::to_string(ScriptKeepLimits::TextBytes);
    Run("description.long = string.rep('x', " + bound + ")");
    EXPECT_EQ(m_style->GetString("long", "dflt").ByteLength(), static_cast<int>(ScriptKeepLimits::TextBytes));
    Run("description.long = description.long .. 'x'");
    EXPECT_STREQ(m_style->GetString("long", "dflt").c_str(), "dflt");
    EXPECT_TRUE(m_log.Contains("TWindowStyle: long is a text of " +
                               std::to_string(ScriptKeepLimits::TextBytes + 1) +
                               " bytes; the engine keeps at most " + bound));
}

// A style's "parent" is read as its other fields are: through its metatable, and a lookup that
// fails ends the chain without unwinding the engine.
TEST_F(TWindowStyleTest, TheParentLookupAppliesMetatablesAndSurvivesTheirErrors)
{
    Run("gCurrentDefaultStyle = setmetatable({}, {__index = {parent = root}})");
    EXPECT_STREQ(m_style->GetString("sound", "dflt").c_str(), "click");

    // For keys other than parent the handler returns nothing, so sound is merely missing here and
    // the error comes from the step to the parent.
    Run("gCurrentDefaultStyle = setmetatable({}, {__index = function(t, k)"
        "  if k == 'parent' then error('no parent here') end end})");
    EXPECT_STREQ(m_style->GetString("sound", "dflt").c_str(), "dflt");
    EXPECT_TRUE(m_log.Contains("no parent here"));
}

TEST_F(TWindowStyleTest, AStyleThatIsItsOwnAncestorEndsTheLookup)
{
    Run("gCurrentDefaultStyle.parent = gCurrentDefaultStyle");
    EXPECT_STREQ(m_style->GetString("missing", "dflt").c_str(), "dflt");
    EXPECT_TRUE(m_log.Contains("the style chain is longer than"));
}

TEST_F(TWindowStyleTest, PlacesAWindowFromItsDescription)
{
    // In the first case, in a 200 by 100 parent, 80000 centres the width of 50 at (200 - 50) / 2 =
    // 75, and 159990 lies 10 short of the far code, so the top is 100 - 10 = 90.
    const struct
    {
        const char* description;
        TRect expected;
    } cases[] = {
        {"{x = 80000, w = 50, y = 159990, h = 20}", {75, 90, 125, 110}},      // centred, from the far edge
        {"{x = 190, w = 40, y = 10, h = 10, align = 2}", {150, 10, 190, 20}}, // x names the right edge
        {"{x = 5, y = 6}", {5, 6, 35, 21}},                                   // the size already set is kept
    };
    for (const auto& c : cases)
    {
        TWindow parent;
        parent.SetSize(200, 100);
        auto* child = new TWindow;
        child->SetSize(30, 15);
        // A size already set wins over the description's, so it is cleared where the description's
        // w should count. Only the third case, which expects a width of 30, keeps the preset 30 by
        // 15.
        if (c.expected.right - c.expected.left != 30)
            child->SetSize(0, 0);
        ASSERT_TRUE(parent.AddChild(child, false));
        PushValue(c.description);
        TLuaTable description(m_state);
        child->ApplyStylePosition(TWindowStyle(&description), false);
        const TRect& rect = child->GetRect();
        EXPECT_EQ((std::array{rect.left, rect.top, rect.right, rect.bottom}),
                  (std::array{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
            << c.description;
    }
}

} // namespace
} // namespace HV50
