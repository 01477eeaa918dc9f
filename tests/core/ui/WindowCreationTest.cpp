// Windows created from Lua descriptions: deferred constructors, the creation stack, groups,
// refused and unknown types, type registration and the placement of Init and PostChildrenInit.

#include "core/ui/TWindow.h"
#include "core/ui/TWindowStyle.h"
#include "tests/core/ui/WindowScriptTestSupport.h"

#include <string>
#include <vector>

namespace HV50
{
namespace
{

// Counts the RefusedWindow objects alive, so a test can tell a window that is merely out of the
// tree from one that has been deleted.
int g_refusedAlive = 0;

class RefusedWindow : public TWindow
{
public:
    RefusedWindow() { ++g_refusedAlive; }
    ~RefusedWindow() override { --g_refusedAlive; }
    static TWindow* Create() { return new RefusedWindow(); }
    // Returning false here turns down the attachment, after which the script's creation code has
    // to put something else in the window's place.
    bool OnAttached() override { return false; }
};

// Each marker value makes a separate class with its own Create, so two factories can be registered
// under one type name and told apart by the class name they report.
template <int Marker> class MarkedWindow : public TWindow
{
public:
    static TWindow* Create() { return new MarkedWindow(); }
    const char* GetClassName() const override { return Marker == 1 ? "First" : "Second"; }
};

// Forgets to call the base Init.
class CarelessWindow : public TWindow
{
public:
    static TWindow* Create() { return new CarelessWindow(); }
    const char* GetClassName() const override { return "Careless"; }
    void Init(const TWindowStyle& /*style*/) override {}
};

using WindowCreationTest = WindowScriptTest;

TEST_F(WindowCreationTest, AConstructorMakesAStepThatCreatesItsWindowOnlyWhenRun)
{
    // The call with a table returns a function instead of a window, and nothing is added to the
    // tree until that function runs.
    ASSERT_TRUE(Run("step = Window{name = 'later', w = 10, h = 10}"));
    EXPECT_EQ(Eval("type(step)"), "function");
    EXPECT_EQ(Find("later"), nullptr);
    // Run by hand, outside MakeDialog, the step uses the current parent, which is the root here.
    // Both pending flags must be clear by the time it returns.
    ASSERT_TRUE(Run("step()"));
    TWindow* later = Find("later");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetParent(), m_root);
    EXPECT_FALSE(later->HasFlags(TWindow::FlagInitPending));
    EXPECT_FALSE(later->HasFlags(TWindow::FlagPostChildrenInitPending));
}

TEST_F(WindowCreationTest, ADialogBuildsItsTreeAndLeavesTheCreationStackAsItFoundIt)
{
    // This is a copy, so an entry left behind by the nested windows would show up as a difference
    // afterwards.
    const std::vector<TWindow*> before = m_script->GetCreationStack();
    ASSERT_TRUE(Run("MakeDialog{name = 'top', Window{name = 'outer', w = 300, h = 200, "
                    "Window{name = 'inner', w = 30, h = 20}}}"));
    EXPECT_EQ(m_script->GetCreationStack(), before);
    // The name in MakeDialog's own table goes to the window the dialog is built in, not to a new
    // one.
    EXPECT_EQ(m_root->GetName(), "top");
    TWindow* outer = Find("outer");
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(Find("inner"), nullptr);
    EXPECT_EQ(Find("inner")->GetParent(), outer);
    // The outer window is made before the child inside it, so the size left in the globals is the
    // inner one's 30 by 20, not 300 by 200.
    EXPECT_EQ(Eval("gDialogWidth .. 'x' .. gDialogHeight"), "30x20");
}

TEST_F(WindowCreationTest, ScriptsRunByTheWindowManagerCreateIntoTheWindowTheyAreGiven)
{
    auto* box = new TWindow();
    box->SetName("box");
    m_root->AddChild(box, true);
    Assets({{"dialog.lua", "MakeDialog{Window{name = 'fromFile'}}\n"}});
    // Both calls must make box the current parent while the script runs and take it off again,
    // since box was never pushed by the test.
    EXPECT_TRUE(m_windows->DoLuaString(box, "MakeDialog{Window{name = 'fromText'}}"));
    EXPECT_TRUE(m_windows->RunScriptFile(box, "dialog.lua"));
    // The missing script comes last so that the stack check below also covers the failing path.
    EXPECT_FALSE(m_windows->RunScriptFile(box, "missing.lua"));
    ASSERT_NE(Find("fromText"), nullptr);
    ASSERT_NE(Find("fromFile"), nullptr);
    EXPECT_EQ(Find("fromText")->GetParent(), box);
    EXPECT_EQ(Find("fromFile")->GetParent(), box);
    EXPECT_EQ(m_script->GetCreationStack(), std::vector<TWindow*>{m_root});
}

TEST_F(WindowCreationTest, BeginGroupMarksOnlyTheNextWindow)
{
    // The tables are kept in globals because Lua passes them by reference, so what creation writes
    // into them can be read back.
    ASSERT_TRUE(Run("a = {name = 'a'} b = {name = 'b'} c = {name = 'c'} "
                    "MakeDialog{BeginGroup(), Window(a), Window(b), Window(c)}"));
    // The concatenation reads 1, 0 and 0 in turn. A missing field would raise an error, so the
    // unmarked windows need an explicit 0.
    EXPECT_EQ(Eval("a.beginGroup .. b.beginGroup .. c.beginGroup"), "100");
}

TEST_F(WindowCreationTest, RefusedAndUnknownTypesLeavePlainWindowsWithTheirNamesAndChildren)
{
    m_windows->RegisterWindowType("Refused", &RefusedWindow::Create);
    ClearLog();
    ASSERT_TRUE(Run("MakeDialog{Refused{name = 'refused', Window{name = 'kid1'}}}"));
    // GenericCreate makes its window at once and leaves it on the creation stack. The MakeDialog
    // after it therefore builds inside that window, and PopWindow is needed to restore the stack.
    ASSERT_TRUE(Run("GenericCreate{typename = 'Nonesuch', name = 'unknown'} "
                    "MakeDialog{Window{name = 'kid2'}} PopWindow()"));
    for (const char* name : {"refused", "unknown"})
    {
        TWindow* placeholder = Find(name);
        ASSERT_NE(placeholder, nullptr) << name;
        // The placeholder is a plain TWindow, yet it takes the requested name, so scripts can
        // still find it and its children have a parent.
        EXPECT_STREQ(placeholder->GetClassName(), "TWindow");
        EXPECT_EQ(placeholder->GetChildren().Size(), 1) << name;
    }
    EXPECT_EQ(Find("kid1")->GetParent(), Find("refused"));
    EXPECT_EQ(Find("kid2")->GetParent(), Find("unknown"));
    EXPECT_TRUE(Logged("unknown window type Nonesuch"));
    EXPECT_EQ(m_script->GetCreationStack(), std::vector<TWindow*>{m_root});
    // The refused window waits for the next safe point.
    EXPECT_EQ(g_refusedAlive, 1);
    m_windows->ProcessDeferredDestroy();
    EXPECT_EQ(g_refusedAlive, 0);
}

TEST_F(WindowCreationTest, TheLastRegistrationOfATypeNameWins)
{
    m_windows->RegisterWindowType("Custom", &MarkedWindow<1>::Create);
    m_windows->RegisterWindowType("Custom", &MarkedWindow<2>::Create);
    ASSERT_TRUE(Run("MakeDialog{Custom{name = 'custom'}}"));
    ASSERT_NE(Find("custom"), nullptr);
    EXPECT_STREQ(Find("custom")->GetClassName(), "Second");
}

TEST_F(WindowCreationTest, DescriptionsArePlacedAgainstTheParent)
{
    // The parent is the 1024 by 768 root. Centring a width of 200 gives (1024 - 200) / 2 = 412,
    // and align = 1 at x = 512 gives the same edge, 512 - 100. A width of kMax - 20 ends at 1004
    // whatever x is, and a width of -50 reaches left from 300 to 250. With fit, the child's 100 by
    // 50 gives (1024 - 100) / 2 = 462 and (768 - 50) / 2 = 359.
    const struct
    {
        const char* description;
        TRect expected;
    } cases[] = {
        {"x = kCenter, w = 200, h = 10", {412, 0, 612, 10}},
        {"x = 512, align = 1, w = 200, h = 10", {412, 0, 612, 10}},
        {"x = 10, w = kMax - 20, h = 10", {10, 0, 1004, 10}},
        {"x = kMax - 100, w = 50, h = 10", {924, 0, 974, 10}},
        {"x = 300, w = -50, h = 10", {250, 0, 300, 10}},
        {"y = kCenter, h = 100, w = 10", {0, 334, 10, 434}},
        // Width 0 cannot be centred by Init; "fit" sizes it to the child, then it is placed.
        {"x = kCenter, y = kCenter, fit = true, Window{w = 100, h = 50}", {462, 359, 562, 409}},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        // Windows from earlier cases stay in the root, so each needs its own name for the lookup
        // to be unambiguous.
        const std::string name = "w" + std::to_string(index++);
        ASSERT_TRUE(Run("MakeDialog{Window{name = '" + name + "', " + c.description + "}}")) << c.description;
        TWindow* window = Find(name.c_str());
        ASSERT_NE(window, nullptr);
        const TRect r = window->GetRect();
        // The corners are compared as vectors, which gtest can compare and print on a failure.
        EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<int>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}))
            << c.description;
    }
}

TEST_F(WindowCreationTest, AWindowThatSkipsTheBaseInitIsReportedOnceWhenHitTested)
{
    m_windows->RegisterWindowType("Careless", &CarelessWindow::Create);
    ASSERT_TRUE(Run("MakeDialog{Careless{name = 'careless'}}"));
    TWindow* careless = Find("careless");
    ASSERT_NE(careless, nullptr);
    // The description gives no size, so the window is sized by hand to make the point (1, 1) fall
    // inside it.
    careless->SetSize(50, 50);
    ClearLog();
    m_root->FindWindowAt({1, 1}, -1);
    m_root->FindWindowAt({1, 1}, -1);
    const std::string log = LogText();
    const std::string line = "ERROR: Careless[careless][";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    // Searching again from one character past the first match finds a repeat, so this proves that
    // the second hit test logged no further line.
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
    EXPECT_NE(log.find("before TWindow::Init() was called"), std::string::npos);
    // CarelessWindow overrides Init alone, so the later creation step still ran and must not be
    // reported.
    EXPECT_EQ(log.find("before TWindow::PostChildrenInit() was called"), std::string::npos);
}

} // namespace
} // namespace HV50
