/*
 * Tests TWindow as a node in a tree: its flags, placement, child order, ownership, hit testing,
 * searches, coordinates and animation tasks. ProbeWindow stands in for a real window, counting
 * callbacks and writing its destruction to the shared g_journal. Add puts a heap-allocated probe
 * under a parent, which from then on deletes it, so a root on the stack frees its whole tree. A
 * newly added child goes to the front of the list, and that order decides which window is hit,
 * found or deleted first.
 */
#include "core/ui/TWindow.h"

#include "core/ui/TTaskList.h"
#include "core/ui/TWindowAnim.h"
#include "tests/core/render/LogCapture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace HV50
{
namespace
{

std::string g_journal; // destructions, "~name "

class ProbeWindow : public TWindow
{
public:
    explicit ProbeWindow(const char* name, TRect rect = {}, bool modalRoot = false)
    {
        SetName(name);
        SetPosition(rect.left, rect.top);
        SetSize(rect.right - rect.left, rect.bottom - rect.top);
        // The modal root bit has to be set this way because SetFlags refuses to change it. This
        // route does not count in flagsChanged.
        if (modalRoot)
            AddClassFlags(FlagModalRoot);
    }
    // The name is written before the base destructor deletes the children, so a parent comes
    // before its subtree in the journal.
    ~ProbeWindow() override { g_journal += "~" + std::string(GetName().c_str()) + " "; }

    bool OnAttached() override { return attach; }
    void OnFlagsChanged() override { ++flagsChanged; }
    // The result tells whether to go on. With a limit of 2 the first call gives 1 < 2, true, and
    // the second 2 < 2, false, which ends the task.
    bool Animate() override { return ++animations < animationLimit; }

    bool attach = true;
    int flagsChanged = 0;
    int animations = 0;
    int animationLimit = 1000;
};

// The result of AddChild is not looked at, so this relies on attach being true by default: a
// window that refuses is deleted by AddChild, and the pointer returned here would dangle.
ProbeWindow* Add(TWindow* parent, const char* name, TRect rect = {}, bool modalRoot = false)
{
    auto* window = new ProbeWindow(name, rect, modalRoot);
    parent->AddChild(window, true);
    return window;
}

std::string ChildNames(const TWindow& window)
{
    std::string names;
    for (auto it = window.GetChildren().Begin(); it != window.GetChildren().End(); ++it)
        names += std::string((*it)->GetName().c_str()) + " ";
    return names;
}

// Gives a null window a printable name, so that tables of cases can expect "(null)" like any other
// result.
std::string NameOf(const TWindow* window)
{
    return window ? window->GetName().c_str() : "(null)";
}

class WindowTest : public ::testing::Test
{
protected:
    // Windows of an earlier test write to the journal as they are destroyed at its end, so it has
    // to be emptied before each test.
    void SetUp() override { g_journal.clear(); }
};

TEST_F(WindowTest, NewWindowIsEnabledVisibleAndNumbered)
{
    ProbeWindow first("first");
    ProbeWindow second("second");
    EXPECT_EQ(second.GetCreationNumber(), first.GetCreationNumber() + 1);
    // The top byte of the flags word holds the creation number. The cast to unsigned keeps the
    // shift well defined for numbers of 128 and more, which would reach the sign bit of an int.
    EXPECT_EQ(second.GetFlags(), 0x300u | (static_cast<std::uint32_t>(second.GetCreationNumber()) << 24));
    const std::string id = second.GetIdText().c_str();
    ASSERT_EQ(id.size(), 8u);
    EXPECT_EQ(id[0], ' ');
    // strtol skips the leading blanks that pad the id to eight characters and reads the rest as
    // hexadecimal.
    EXPECT_EQ(std::strtol(id.c_str(), nullptr, 16), second.GetCreationNumber());
}

TEST_F(WindowTest, SetFlagsChangesOnlyTheChangeableBits)
{
    struct Case
    {
        const char* label;
        bool modalRoot;
        std::uint32_t add;    // ORed into the current word
        std::uint32_t remove; // then taken out of it
        // The bits expected to flip. For the button bits, 0x300 with 0xf1008 added and 0x200
        // removed is 0xf1108 in the lower bits, which is 0x300 ^ 0xf1208.
        std::uint32_t changed;
        std::uint32_t refused; // besides the creation byte
    };
    const Case cases[] = {
        {"clear everything", false, 0, 0xffffffff, 0x300, 0},
        {"button bits", false, 0x8 | 0x1000 | 0xf0000, 0x200, 0xf1208, 0},
        {"class bits", false, 0x1 | 0x2 | 0x4 | 0x80, 0, 0, 0x87},
        {"modal root cleared", true, 0, 0x1, 0, 0x1},
        {"no change", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        LogCapture log;
        ProbeWindow window("w", {}, c.modalRoot);
        const std::uint32_t before = window.GetFlags();
        const std::uint32_t requested = (before | c.add) & ~c.remove;
        // Clearing everything also touches the creation byte.
        const std::uint32_t refused = c.refused | ((before ^ requested) & 0xff000000);
        window.SetFlags(requested);
        EXPECT_EQ(window.GetFlags(), before ^ c.changed);
        // The callback runs once per call however many bits flip, and not at all when every
        // requested change is refused.
        EXPECT_EQ(window.flagsChanged, c.changed ? 1 : 0);
        // Exactly large enough: seven characters of "flags: ", eight hex digits and the
        // terminating zero.
        char bits[16];
        std::snprintf(bits, sizeof bits, "flags: %08x", refused);
        EXPECT_EQ(log.Contains(bits), refused != 0) << log.Text();
        EXPECT_EQ(log.Contains("Warning: SetFlags["), refused != 0);
    }
}

TEST_F(WindowTest, PlacementCodesResolveAgainstTheParent)
{
    constexpr int Centre = TWindow::CentreCode;
    constexpr int Far = TWindow::FarCode;
    // Also used as the parentWidth of a case, where it means that the window is not added to any
    // parent.
    constexpr int NoParent = -1;
    struct Case
    {
        const char* label;
        int x, w, align, parentWidth;
        bool secondPass;
        // A left or width that is not 0 counts as already set and is kept; 0 means still open.
        int presetLeft, presetWidth;
        int left, width;
    };
    // A centred window with a far length splits the gap: Far - 20 leaves 10 on each side, so left
    // 10 and width 1004. Moving the centre by 5 costs twice that in width, 1004 - 10 = 994, so
    // neither margin falls below 10. A negative size extends back from the resolved position: 300
    // with -50 covers 250 to 300, and centred it is 487 - 50 = 437. With the width preset to 30,
    // left is still worked out from the 200 passed in: 512 - 100 = 412.
    const Case cases[] = {
        {"absolute", 30, 200, -1, 1024, false, 0, 0, 30, 200},
        {"centred", Centre, 200, -1, 1024, false, 0, 0, 412, 200},
        {"centred with offset", Centre - 12, 200, -1, 1024, false, 0, 0, 400, 200},
        {"centre aligned", 512, 200, 1, 1024, false, 0, 0, 412, 200},
        {"right aligned", 1000, 100, 2, 1024, false, 0, 0, 900, 100},
        {"odd width centre aligned", 101, 5, 1, 1024, false, 0, 0, 99, 5},
        {"centred wider than parent", Centre, 15, -1, 10, false, 0, 0, -2, 15},
        {"far edge", Far - 100, 50, -1, 1024, false, 0, 0, 924, 50},
        {"far length", 10, Far - 20, -1, 1024, false, 0, 0, 10, 994},
        {"far position and length", Far - 100, Far - 10, -1, 1024, false, 0, 0, 924, 90},
        {"centred far length", Centre, Far - 20, -1, 1024, false, 0, 0, 10, 1004},
        {"centred right of middle, far length", Centre + 5, Far - 20, -1, 1024, false, 0, 0, 20, 994},
        {"centred left of middle, far length", Centre - 5, Far - 20, -1, 1024, false, 0, 0, 10, 994},
        {"negative size", 300, -50, -1, 1024, false, 0, 0, 250, 50},
        {"negative centred size", Centre, -50, -1, 1024, false, 0, 0, 437, 50},
        {"negative far length", 300, -(Far - 20), -1, 1024, false, 0, 0, 300, 704},
        {"no parent keeps the codes", Centre, 200, -1, NoParent, false, 0, 0, Centre, 200},
        {"no parent still aligns", 100, 40, 2, NoParent, false, 0, 0, 60, 40},
        {"parent without width waits", Centre, 200, -1, 0, true, 0, 0, 0, 0},
        {"plain values need no parent width", 30, 200, -1, 0, false, 0, 0, 30, 200},
        {"first pass waits for a size", Centre, 0, -1, 1024, false, 0, 0, 0, 0},
        {"aligned first pass waits for a size", 512, 0, 1, 1024, false, 0, 0, 0, 0},
        {"second pass places without a size", Centre, 0, -1, 1024, true, 0, 0, 512, 0},
        {"left already set", 100, 50, -1, 1024, false, 7, 0, 7, 50},
        {"width already set", Centre, 200, -1, 1024, false, 0, 30, 412, 30},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ProbeWindow parent("parent", {0, 0, c.parentWidth, 768});
        auto* window = new ProbeWindow("w", {c.presetLeft, 0, c.presetLeft + c.presetWidth, 0});
        // Owns the window only in the cases without a parent; otherwise the parent deletes it, and
        // a second owner would free it twice.
        std::unique_ptr<ProbeWindow> orphan;
        if (c.parentWidth == NoParent)
            orphan.reset(window);
        else
            parent.AddChild(window, true);
        window->ApplyPlacementX(c.x, c.w, c.align, c.secondPass);
        EXPECT_EQ(window->GetRect().left, c.left);
        EXPECT_EQ(window->GetWidth(), c.width);
        EXPECT_EQ(window->GetRect().top, 0);
    }
}

TEST_F(WindowTest, VerticalPlacementUsesHeightAndVerticalAlignBits)
{
    struct Case
    {
        int y, h, align;
        int top, height;
    };
    // The parent is 10 wide and 768 high, so measuring along the wrong axis would show: centring
    // 100 in the height gives (768 - 100) / 2 = 334. For the far edge the align bit is 8, giving
    // 768 - 68 = 700.
    const Case cases[] = {
        {TWindow::CentreCode, 100, -1, 334, 100},
        {768, 68, 8, 700, 68},
        {384, 100, 4, 334, 100},
        {384, 100, 2 | 1, 384, 100}, // horizontal bits do not move it vertically
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.align);
        ProbeWindow parent("parent", {0, 0, 10, 768});
        ProbeWindow* window = Add(&parent, "w");
        window->ApplyPlacementY(c.y, c.h, c.align, false);
        EXPECT_EQ(window->GetRect(), (TRect{0, c.top, 0, c.top + c.height}));
    }
}

TEST_F(WindowTest, ChildrenAreKeptTopMostFirstAndOnce)
{
    ProbeWindow parent("parent");
    ProbeWindow other("other");
    ProbeWindow* a = Add(&parent, "a");
    Add(&parent, "b");
    ProbeWindow* c = Add(&other, "c");
    // Adding a child again succeeds but neither duplicates it nor brings it to the front: a stays
    // last.
    EXPECT_TRUE(parent.AddChild(a, true));
    EXPECT_TRUE(parent.AddChild(c, true)); // moves over from the other parent
    EXPECT_EQ(ChildNames(parent), "c b a ");
    EXPECT_EQ(ChildNames(other), "");
    EXPECT_EQ(c->GetParent(), &parent);

    auto* refused = new ProbeWindow("refused");
    refused->attach = false;
    // AddChild deletes a window whose OnAttached returns false, so refused must not be used after
    // this call.
    EXPECT_FALSE(parent.AddChild(refused, true));
    EXPECT_EQ(g_journal, "~refused ");
    EXPECT_EQ(ChildNames(parent), "c b a ");

    parent.RemoveChild(a);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(ChildNames(parent), "c b ");
    // RemoveChild hands ownership back to the caller, so a has to be deleted here.
    delete a;
}

TEST_F(WindowTest, DeletingAWindowDeletesItsSubtreeTopMostFirst)
{
    auto* root = new ProbeWindow("root");
    Add(root, "a");
    ProbeWindow* b = Add(root, "b");
    Add(b, "b1");
    Add(b, "b2");
    ProbeWindow* removed = Add(root, "removed");
    // A removed window no longer belongs to the tree, so it is absent from the journal below and
    // is deleted separately.
    root->RemoveChild(removed);
    delete root;
    EXPECT_EQ(g_journal, "~root ~b ~b2 ~b1 ~a ");
    delete removed;
}

TEST_F(WindowTest, AWindowDeletedWithoutRemovalLeavesItsParentsList)
{
    ProbeWindow parent("parent");
    Add(&parent, "a");
    // The destructor has to unlink the window, or parent would delete it a second time at the end
    // of the test.
    delete Add(&parent, "b");
    EXPECT_EQ(ChildNames(parent), "a ");
}

// root (modal root, 100 x 100) with, back to front: back, front, hidden, disabled, box{inner},
// off (disabled){dialog (modal root){button}}.
class HitTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Add(&root, "back", {0, 0, 50, 50});
        Add(&root, "front", {25, 25, 75, 75});
        // SetFlags takes the whole word, so 0x100 alone drops 0x200 from the initial 0x300. The
        // creation byte stays, since changes to it are refused.
        Add(&root, "hidden", {60, 60, 90, 90})->SetFlags(0x100);
        Add(&root, "disabled", {0, 60, 30, 90})->SetFlags(0x200);
        box = Add(&root, "box", {80, 0, 100, 40});
        // Child rectangles are relative to the parent, so inner covers 85 to 95 across and 5 to 15
        // down in root's coordinates.
        Add(box, "inner", {5, 5, 15, 15});
        ProbeWindow* off = Add(&root, "off", {0, 90, 100, 100});
        off->SetFlags(0x200);
        ProbeWindow* dialog = Add(off, "dialog", {0, 0, 100, 10}, true);
        Add(dialog, "button", {0, 0, 10, 10});
    }
    ProbeWindow root{"root", {0, 0, 100, 100}, true};
    ProbeWindow* box = nullptr;
};

TEST_F(HitTest, ChildAtPicksTheTopMostEnabledVisibleChild)
{
    struct Case
    {
        TPoint point;
        const char* child;
    };
    // The right and bottom edges lie outside a rectangle: front ends at 75, so 74 hits it and 75
    // does not. When no child qualifies the window returns itself, even for {100, 10}, which is
    // outside its own rectangle.
    const Case cases[] = {
        {{30, 30}, "front"}, {{10, 10}, "back"},  {{74, 74}, "front"}, {{75, 30}, "root"},
        {{49, 49}, "front"}, {{80, 80}, "root"},  {{10, 70}, "root"},  {{85, 10}, "box"},
        {{99, 39}, "box"},   {{100, 10}, "root"}, {{5, 95}, "root"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(NameOf(root.ChildAt(c.point)), c.child);
    }
    // From the sixth entry on (front is the fifth), back is the first that holds the point.
    EXPECT_EQ(NameOf(root.ChildAt({30, 30}, 5)), "back");
}

TEST_F(HitTest, FindWindowAtDescendsToTheDeepestWindow)
{
    struct Case
    {
        TPoint point;
        int depth;
        const char* window;
    };
    // A limit of -1 means no limit. Reaching inner takes three levels, root, box and inner; with
    // two the answer is null, not box, the deepest window reached.
    const Case cases[] = {
        // Each step down spends one level, and a level of 0 finds nothing.
        {{88, 8}, -1, "inner"}, {{88, 8}, 3, "inner"},  {{88, 8}, 2, "(null)"}, {{88, 8}, 0, "(null)"},
        {{95, 30}, -1, "box"},  {{30, 30}, 5, "front"}, {{5, 95}, 1, "root"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " depth " << c.depth);
        EXPECT_EQ(NameOf(root.FindWindowAt(c.point, c.depth)), c.window);
    }
    box->SetFlags(0x200); // a disabled window hides its children too
    EXPECT_EQ(NameOf(root.FindWindowAt({88, 8}, -1)), "root");
    // The point is in box's own coordinates and lies within inner, yet box answers itself because
    // it is not active.
    EXPECT_EQ(NameOf(box->ChildAt({8, 8})), "box");
}

TEST_F(HitTest, AModalRootEndsTheEnabledTestOfItsChildren)
{
    // FindChild does not look at the flags, so it finds dialog although its parent off is
    // disabled.
    TWindow* dialog = root.FindChild("dialog", -1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(NameOf(dialog->ChildAt({5, 5})), "button");
    // The walk up from button stops at dialog, the nearest modal root, and so does not get as far
    // as the disabled window above it.
    EXPECT_TRUE(root.FindChild("button", -1)->IsActive());
    TWindow* inner = root.FindChild("inner", -1);
    EXPECT_TRUE(inner->IsActive());
    box->SetFlags(0x100);
    EXPECT_FALSE(inner->IsActive());
}

// The modal root has to be shown too. If the walk up reaches the top without meeting one, the
// window counts as inactive even though everything on the way is shown.
TEST_F(WindowTest, IsActiveNeedsEveryWindowUpToTheModalRootShown)
{
    struct Case
    {
        const char* label;
        bool modalRoot;
        std::uint32_t rootFlags, childFlags;
        bool active;
    };
    const Case cases[] = {
        {"all shown", true, 0x300, 0x300, true},          {"no modal root", false, 0x300, 0x300, false},
        {"parent hidden", true, 0x300, 0x100, false},     {"parent disabled", true, 0x300, 0x200, false},
        {"modal root hidden", true, 0x100, 0x300, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ProbeWindow root("root", {}, c.modalRoot);
        ProbeWindow* child = Add(&root, "child");
        ProbeWindow* leaf = Add(child, "leaf");
        root.SetFlags(c.rootFlags);
        child->SetFlags(c.childFlags);
        EXPECT_EQ(leaf->IsActive(), c.active);
    }
}

// Since a is added after b, it lies in front, and the dup below a1 is found before the one below
// b1. Depth counts the levels below the start: 0 tests only root itself, and dup needs 3.
TEST_F(WindowTest, FindChildSearchesDepthFirstTopMostFirst)
{
    ProbeWindow root("root");
    ProbeWindow* b = Add(&root, "b");
    Add(Add(b, "b1"), "dup");
    ProbeWindow* a = Add(&root, "a");
    Add(Add(a, "a1"), "dup");
    struct Case
    {
        const char* name;
        int depth;
        const char* found;  // the name of the window found
        const char* parent; // the name of its parent
    };
    const Case cases[] = {
        {"root", 0, "root", "(null)"}, {"a", 0, "(null)", ""},        {"a", 1, "a", "root"},
        {"dup", 2, "(null)", ""},      {"dup", 3, "dup", "a1"},       {"dup", -1, "dup", "a1"},
        {"b1", -1, "b1", "b"},         {"missing", -1, "(null)", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " depth " << c.depth);
        TWindow* found = root.FindChild(c.name, c.depth);
        EXPECT_EQ(NameOf(found), c.found);
        if (found)
        {
            EXPECT_EQ(NameOf(found->GetParent()), c.parent);
        }
    }
}

TEST_F(WindowTest, ScreenAndVisibleRectanglesFollowTheParents)
{
    ProbeWindow root("root", {0, 0, 640, 480});
    ProbeWindow* panel = Add(&root, "panel", {100, 50, 300, 250});
    ProbeWindow* item = Add(panel, "item", {-20, 180, 30, 240});
    // Each parent's left and top are added on: -20 + 100 = 80 and 180 + 50 = 230. The visible
    // rectangle is then cut to panel, which spans 100 to 300 across and 50 to 250 down.
    EXPECT_EQ(item->GetScreenRect(), (TRect{80, 230, 130, 290}));
    EXPECT_EQ(item->GetVisibleRect(), (TRect{100, 230, 130, 250}));
    EXPECT_EQ(item->GetClientRect(), (TRect{0, 0, 50, 60}));
    const TPoint local{3, 4};
    EXPECT_EQ(item->LocalToScreen(local).x, 83);
    EXPECT_EQ(item->ScreenToLocal(item->LocalToScreen(local)).y, 4);
    EXPECT_EQ(item->LocalToParent(local).y, 184);

    ProbeWindow* offLeft = Add(&root, "offLeft", {-40, -10, 20, 20});
    EXPECT_EQ(offLeft->GetVisibleRect(), (TRect{0, 0, 20, 20}));
}

TEST_F(WindowTest, FitToChildrenGrowsButNeverShrinks)
{
    ProbeWindow window("w", {10, 10, 60, 30});
    Add(&window, "a", {0, 0, 80, 5});
    Add(&window, "b", {5, 5, 10, 15});
    // The window starts 50 by 20. Child a reaches 80, so the right edge moves to 10 + 80 = 90; the
    // lowest child edge is 15, less than 20, so the height stays.
    window.FitToChildren();
    EXPECT_EQ(window.GetRect(), (TRect{10, 10, 90, 30}));
}

TEST_F(WindowTest, HitTestReportsAMissedBaseInitOnce)
{
    LogCapture log;
    struct Unfinished : ProbeWindow
    {
        // Sets the two bits that stand for initialisation steps not yet done. The hit test logs an
        // error for each and clears them, which is why the second call is silent.
        Unfinished() : ProbeWindow("half") { SetFlags(GetFlags() | 0x6000); }
    } window;
    // The check runs even at depth 0, where the search itself finds nothing.
    EXPECT_EQ(window.FindWindowAt({0, 0}, 0), nullptr);
    EXPECT_TRUE(log.Contains("ERROR: TWindow[half]["));
    EXPECT_TRUE(log.Contains("before TWindow::Init() was called in the base class"));
    EXPECT_TRUE(log.Contains("before TWindow::PostChildrenInit() was called in the base class"));
    EXPECT_EQ(window.GetFlags() & 0x6000u, 0u);
    log.Clear();
    window.FindWindowAt({0, 0}, 0);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(WindowTest, AnimationTaskAnimatesTheWindowUntilEitherEnds)
{
    TTaskList tasks;
    ProbeWindow window("w");
    window.animationLimit = 2;
    tasks.Add(new TWindowAnim(&window));
    ASSERT_NE(window.GetAnimTaskIfAny(), nullptr);
    // The third pass shows that a finished task does not run again: the count stays at 2.
    for (int pass = 0; pass < 3; ++pass)
        tasks.Run(0);
    EXPECT_EQ(window.animations, 2);
    EXPECT_EQ(window.GetAnimTaskIfAny(), nullptr); // the finished task was deleted

    auto* gone = new ProbeWindow("gone");
    auto* task = new TWindowAnim(gone);
    tasks.Add(task);
    // Deleting the window clears the task's pointer to it but leaves the task in the list, which
    // deletes it on the next pass.
    delete gone;
    EXPECT_EQ(task->GetWindow(), nullptr);
    tasks.Run(0); // finishes, and the list deletes it
    // The task is already deleted, so its pointer must not be followed; the list merely has to
    // report that it no longer holds it.
    EXPECT_FALSE(tasks.Remove(task));

    auto* replaced = new TWindowAnim(&window);
    // A window has one animation task at a time, so the newer one takes over and the older one
    // loses its window. Declared after window, second is also destroyed before it.
    TWindowAnim second(&window);
    EXPECT_EQ(window.GetAnimTaskIfAny(), &second);
    EXPECT_EQ(replaced->GetWindow(), nullptr);
    // Deleting the replaced task must not clear the window's link, which now belongs to second.
    delete replaced;
    EXPECT_EQ(window.GetAnimTaskIfAny(), &second);
}

} // namespace
} // namespace HV50
