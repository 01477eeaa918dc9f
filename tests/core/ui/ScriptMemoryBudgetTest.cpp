// What the engine keeps for the window script is on the scripts' one memory account: a script
// that hoards it is stopped at the budget, and what it lets go of comes back.

#include "core/base/ScriptMemoryAccount.h"
#include "core/ui/TScriptLimits.h"
#include "core/ui/TText.h"
#include "tests/core/ui/ScopedScriptBudget.h"
#include "tests/core/ui/WindowScriptTestSupport.h"

#include <cstdint>
#include <string>

namespace HV50
{
namespace
{

class ScriptMemoryBudgetTest : public WindowScriptTest
{
};

// The clock script calls are timed by stands still for the life of the object: a loop that takes
// long in a slow build is not stopped for its time.
class StillScriptClock
{
public:
    StillScriptClock()
    {
        TScriptLimits::SetClock([]() -> std::int64_t { return 0; });
    }
    ~StillScriptClock() { TScriptLimits::SetClock(nullptr); }
    StillScriptClock(const StillScriptClock&) = delete;
    StillScriptClock& operator=(const StillScriptClock&) = delete;
};

TEST_F(ScriptMemoryBudgetTest, KeptMessagesMeetTheBudgetAndComeBack)
{
    struct Case
    {
        const char* what;
        const char* keep;    // one 64 KB message kept, as a chunk with `name` and `kept`
        const char* release; // lets go of everything kept
    };
    const Case cases[] = {
        {"messages held in a table", "kept[#kept + 1] = CreateNamedMessage(0, name)", "kept = {}"},
        {"messages posted", "PostMessage(CreateNamedMessage(0, name))", ""},
        {"one message posted over and over", "PostMessage(kept[1])", "kept = {}"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        ASSERT_TRUE(Run("name, kept = string.rep('m', 65000), {CreateNamedMessage(0, 'once')}"));
        const std::size_t usedBefore = ScriptMemoryAccount::Used();
        const ScopedScriptBudget budget(usedBefore + (std::size_t{8} << 20));
        ClearLog();

        EXPECT_FALSE(Run(std::string("for i = 1, 1e6 do ") + test.keep + " end"));
        EXPECT_TRUE(m_script->CallWasStopped());
        EXPECT_TRUE(Logged("MB is reached; the running script is stopped")) << LogText();
        EXPECT_LE(ScriptMemoryAccount::Used(), ScriptMemoryAccount::Budget());
        EXPECT_GT(ScriptMemoryAccount::Used(), usedBefore + (std::size_t{7} << 20));

        ASSERT_TRUE(Run(test.release));
        Update(); // the posted messages reach the script's queue...
        ASSERT_TRUE(Run("gMessageQueue = {} collectgarbage() collectgarbage()")); // ...which lets them go
        // Lua keeps the room its registry and tables grew to (a few bytes per message).
        EXPECT_LT(ScriptMemoryAccount::Used(), usedBefore + (std::size_t{4} << 20));
    }
}

TEST_F(ScriptMemoryBudgetTest, WindowsAndTheirTextsMeetTheBudgetAndComeBack)
{
    struct Case
    {
        const char* what;
        const char* grow;    // loop body with `i` and the 60 KB text `big`
        const char* release; // lets go of what the windows do not hold
    };
    const Case cases[] = {
        {"labels of new text windows",
         "MakeDialog{Text{name = 't' .. i, x = 0, y = 0, w = 200, h = 20, label = big .. i}}", ""},
        {"texts set on new text edits",
         "MakeDialog{TextEdit{name = 'e' .. i, x = 0, y = 0, w = 200, h = 20}} SetLabel('e' .. i, big .. i)",
         ""},
        {"window names", "MakeDialog{Window{name = big .. i}}", ""},
        {"windows alone", "MakeDialog{Window{}}", ""},
        {"hotkeys", "RegisterHotkey(big .. i, big)", "for i = 1, 200 do RegisterHotkey(big .. i, '') end"},
    };
    ASSERT_TRUE(Run("big = string.rep('x', 60000)"));
    const StillScriptClock clock;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        const std::size_t usedBefore = ScriptMemoryAccount::Used();
        const ScopedScriptBudget budget(usedBefore + (std::size_t{8} << 20));
        ClearLog();

        EXPECT_FALSE(Run(std::string("for i = 1, 1e6 do ") + test.grow + " end"));
        EXPECT_TRUE(m_script->CallWasStopped());
        EXPECT_TRUE(Logged("MB is reached; the running script is stopped")) << LogText();
        EXPECT_LE(ScriptMemoryAccount::Used(), ScriptMemoryAccount::Budget());
        // Most of the room went to what the loop kept; the rest to its garbage.
        EXPECT_GT(ScriptMemoryAccount::Used(), usedBefore + (std::size_t{6} << 20));

        budget.Set(0);
        ASSERT_TRUE(Run(test.release));
        // The stopped call left its half-made window as the parent of the next.
        m_script->SetCreationRoot(m_root);
        m_root->DeleteChildren();
        Update(); // the windows go at this safe point
        ASSERT_TRUE(Run("collectgarbage() collectgarbage()"));
        EXPECT_LT(ScriptMemoryAccount::Used(), usedBefore + (std::size_t{1} << 20));
    }
}

TEST_F(ScriptMemoryBudgetTest, ATextReplacedInPlaceNeverMeetsTheBudget)
{
    ASSERT_TRUE(
        Run("big = string.rep('x', 60000) MakeDialog{Text{name = 'one', x = 0, y = 0, w = 200, h = 20}, "
            "TextEdit{name = 'edit', x = 0, y = 20, w = 200, h = 20}} SetLabel('one', big) "
            "SetLabel('edit', big)"));
    const ScopedScriptBudget budget(ScriptMemoryAccount::Used() + (std::size_t{2} << 20));
    const std::size_t usedBefore = ScriptMemoryAccount::Used();
    const StillScriptClock clock;

    // Each text holds several times the room left, were the old ones kept.
    EXPECT_TRUE(Run("for i = 1, 50 do SetLabel('one', big .. i) SetLabel('edit', big .. i) end"));
    EXPECT_FALSE(m_script->CallWasStopped());
    EXPECT_EQ(Peek("GetLabel('one') == big .. 50"), "true");
    EXPECT_LT(ScriptMemoryAccount::Used(), usedBefore + (std::size_t{1} << 20));
}

TEST_F(ScriptMemoryBudgetTest, TheEnginesOwnTextsAreCountedNeverRefused)
{
    auto* label = new TText();
    m_root->AddChild(label, true);
    label->SetSize(200, 20);
    ASSERT_TRUE(label->CreateGraphic(TString(), 200, 20, 0, "__DEFAULT", 16, TColor()));
    const ScopedScriptBudget budget(1); // every script's growth is refused from here on
    const std::size_t usedBefore = ScriptMemoryAccount::Used();

    const TString text(std::string(60000, 'x').c_str());
    label->SetText(text);
    label->SetName(text);
    EXPECT_EQ(label->GetText(), text);
    EXPECT_EQ(label->GetName(), text);
    EXPECT_GT(ScriptMemoryAccount::Used(), usedBefore + 120000);
}

} // namespace
} // namespace HV50
