// Windows inside a window manager's tree: visible rectangles against the root, the leave sent
// to a window that stops being active, and animation tasks on their modal window's clock.

#include "core/base/TClock.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TScreen.h"
#include "core/ui/TWindow.h"
#include "core/ui/TWindowAnim.h"
#include "core/ui/TWindowManager.h"
#include "tests/core/render/LogCapture.h"
#include "tests/core/ui/FakeWindowHost.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace HV50
{
namespace
{

// The time in milliseconds that the stepped clock reports. It lives outside the fixture because
// the time source is a plain function without arguments.
std::int32_t g_now = 0;

std::int32_t SteppedNow()
{
    return g_now;
}

class CountingWindow : public TWindow
{
public:
    bool OnMouseLeave() override
    {
        ++leaves;
        return true;
    }
    bool Animate() override
    {
        ++animations;
        return true;
    }
    int leaves = 0;
    int animations = 0;
};

// Takes the corners in the parent's coordinates and turns them into a position and a size: {150,
// 150, 400, 400} becomes 250 by 250 at (150, 150). With a null parent the window is left to the
// caller, to push as a modal window or delete.
template <typename W> W* Place(TWindow* parent, W* window, TRect rect)
{
    window->SetPosition(rect.left, rect.top);
    window->SetSize(rect.right - rect.left, rect.bottom - rect.top);
    if (parent)
        parent->AddChild(window, true);
    return window;
}

// An 800 x 600 screen as the root window, on a stepped clock.
class WindowInTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The time is set before the source is installed, so the first reading is already 1000.
        g_now = 1000;
        m_previous = TClock::SetTimeSource(&SteppedNow);
        m_windows.SetHost(&m_host);
        m_screen = new TScreen();
        m_windows.SetRootWindow(m_screen);
        m_screen->SetPosition(0, 0);
        m_screen->SetSize(800, 600);
    }
    void TearDown() override
    {
        // The windows are shut down while the stepped clock is still in place. The previous source
        // is then put back, because it is shared by the whole process.
        m_windows.Shutdown();
        TClock::SetTimeSource(m_previous);
    }

    void Update(std::int32_t milliseconds)
    {
        // Time moves before the frame runs, so Update(0) is a frame in which no time has passed.
        g_now += milliseconds;
        m_windows.Update(0.0f);
    }

    static std::vector<int> Corners(const TRect& r) { return {r.left, r.top, r.right, r.bottom}; }

    TClock::TTimeSource m_previous = nullptr;
    FakeWindowHost m_host;
    TWindowManager m_windows;
    TScreen* m_screen = nullptr;
    LogCapture m_log;
};

TEST_F(WindowInTreeTest, VisibleRectanglesAreCutByTheParentOrForModalWindowsByTheRoot)
{
    TWindow* panel = Place(m_screen, new TWindow(), {100, 100, 300, 300});
    // Given in the panel's coordinates, this covers 250 to 500 on the screen, and the panel's edge
    // at 300 cuts it to {250, 250, 300, 300}.
    TWindow* spill = Place(panel, new TWindow(), {150, 150, 400, 400});
    auto* small = Place(nullptr, new TModalWindow(), {100, 100, 200, 200});
    m_windows.PushModal(small);
    // A full-screen dialog over a small one still covers the screen.
    auto* full = new TModalWindow();
    m_windows.PushModal(full);
    // The position counts from the small dialog beneath, so 100 - 100 puts the corner at 0. Cut by
    // that dialog instead of the root, the result would be {100, 100, 200, 200}.
    full->SetPosition(-100, -100);
    full->SetSize(800, 600);
    auto* loose = Place(nullptr, new TWindow(), {-5, 10, 50, 20});

    const struct
    {
        const char* what;
        TWindow* window;
        std::vector<int> expected;
    } cases[] = {
        {"screen", m_screen, {0, 0, 800, 600}},
        {"panel", panel, {100, 100, 300, 300}},
        {"child spilling out of its parent", spill, {250, 250, 300, 300}},
        {"small dialog", small, {100, 100, 200, 200}},
        {"full dialog over the small one", full, {0, 0, 800, 600}},
        {"window without parent", loose, {0, 10, 50, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Corners(c.window->GetVisibleRect()), c.expected) << c.what;
    // It was never added to a parent, so the test still owns it.
    delete loose;
}

TEST_F(WindowInTreeTest, AWindowThatStopsBeingActiveLeavesWithItsTrackedDescendants)
{
    auto* button = Place(m_screen, new CountingWindow(), {10, 10, 110, 60});
    auto* part = Place(button, new CountingWindow(), {0, 0, 10, 10});
    auto* untracked = Place(button, new CountingWindow(), {20, 0, 30, 10});
    button->SetMouseTracking(true);
    part->SetMouseTracking(true);

    // SetFlags replaces the whole set, so one bit is masked out of the current value. Hiding the
    // button alone also makes the tracked part inactive, although the part's own flags stay as
    // they were.
    button->SetFlags(button->GetFlags() & ~static_cast<std::uint32_t>(TWindow::FlagVisible));
    EXPECT_EQ(button->leaves, 1);
    EXPECT_EQ(part->leaves, 1);
    EXPECT_EQ(untracked->leaves, 0);

    // Still inactive: no second leave.
    button->SetFlags(button->GetFlags() & ~static_cast<std::uint32_t>(TWindow::FlagEnabled));
    EXPECT_EQ(button->leaves, 1);
}

TEST_F(WindowInTreeTest, AnAnimationStandsStillWhileADialogLiesAbove)
{
    auto* window = Place(m_screen, new CountingWindow(), {0, 0, 10, 10});
    window->SetAnimation(100, 1);
    ASSERT_NE(window->GetAnimTaskIfAny(), nullptr);
    Update(0);
    Update(100);
    Update(100);
    // Three frames covering 200 ms give two calls, one for each 100 ms.
    EXPECT_EQ(window->animations, 2);

    auto* dialog = new TModalWindow();
    dialog->SetName("dialog");
    m_windows.PushModal(dialog);
    // A full second passes in ten frames, but the clock the animation runs on stands still under
    // the dialog.
    for (int i = 0; i < 10; ++i)
        Update(100);
    EXPECT_EQ(window->animations, 2);

    m_windows.DoPopModal("dialog");
    // A frame without elapsed time shows that the second spent under the dialog is not made up
    // for. The next 100 ms then bring the usual single call.
    Update(0);
    EXPECT_EQ(window->animations, 2);
    Update(100);
    EXPECT_EQ(window->animations, 3);
}

TEST_F(WindowInTreeTest, AnAnimationOutsideAnyModalWindowIsRefused)
{
    // Without a parent there is no modal window above it whose clock could drive a task, so the
    // request returns null and is logged.
    CountingWindow loose;
    EXPECT_EQ(loose.GetAnimTask(), nullptr);
    EXPECT_TRUE(m_log.Contains("no modal window runs the animation"));
}

} // namespace
} // namespace HV50
