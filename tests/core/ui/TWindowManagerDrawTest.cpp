/*
 * Checks which windows a frame draws and in what order, when a screen fills its background, and
 * when the debug outline appears. Probe windows append their names to one shared string as they
 * are drawn, so a frame's draw order can be compared as text. The fixture stacks two dialogs over
 * a screen on a renderer with a valid device. A test then changes the stack or the flags, renders
 * through Frame() and compares the names, or counts the draws that reached the device.
 */
#include "core/ui/TModalWindow.h"
#include "core/ui/TScreen.h"
#include "core/ui/TTaskList.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "tests/core/render/RendererFixture.h"
#include "tests/core/ui/FakeWindowHost.h"

#include <functional>
#include <string>

namespace HV50
{
namespace
{

std::string g_drawn;

template <typename Base> class DrawProbe : public Base
{
public:
    DrawProbe(const char* name, TRect rect)
    {
        this->SetName(name);
        this->SetPosition(rect.left, rect.top);
        this->SetSize(rect.right - rect.left, rect.bottom - rect.top);
    }
    void OnDraw() override
    {
        // The name goes in before the hook runs, so a window whose hook pops the stack still shows
        // up in that frame.
        g_drawn += std::string(this->GetName().c_str()) + " ";
        if (onDraw)
            onDraw();
    }
    void MakeOpaque() { this->SetFlags(this->GetFlags() | TWindow::FlagOpaque); }

    std::function<void()> onDraw;
};

// A screen of 800 × 600 with two dialogs above it, each sized to its parent when pushed.
class WindowManagerDrawTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        renderer->PushClipRect({0, 0, Width, Height});
        // The draw pass runs only while the host reports a valid device, so this has to come
        // before the first frame.
        host.deviceValid = true;
        manager.SetHost(&host);
        screen = new DrawProbe<TModalWindow>("screen", {0, 0, Width, Height});
        manager.SetRootWindow(screen);
        screen->AddChild(new DrawProbe<TWindow>("picture", {0, 0, 100, 100}), true);
        middle = new DrawProbe<TModalWindow>("middle", {});
        manager.PushModal(middle);
        full = new DrawProbe<TModalWindow>("full", {});
        manager.PushModal(full);
        g_drawn.clear();
    }
    void TearDown() override
    {
        // The manager lets go of its windows first, before the base class tears down the renderer.
        manager.Shutdown();
        RendererFixture::TearDown();
    }

    std::string Frame()
    {
        // Cleared on each call, so the result holds the names of one frame only.
        g_drawn.clear();
        EXPECT_TRUE(manager.Render());
        return g_drawn;
    }

    FakeWindowHost host;
    TWindowManager manager;
    DrawProbe<TModalWindow>* screen = nullptr;
    DrawProbe<TModalWindow>* middle = nullptr;
    DrawProbe<TModalWindow>* full = nullptr;
};

TEST_F(WindowManagerDrawTest, LayersBelowAFullyCoveredModalWindowAreNotDrawn)
{
    EXPECT_EQ(Frame(), "screen picture middle full ");

    // An opaque backdrop covering the whole top dialog hides the layers below it.
    auto* backdrop = new DrawProbe<TWindow>("backdrop", {0, 0, Width, Height});
    backdrop->MakeOpaque();
    full->AddChild(backdrop, true);
    // The dialog takes the flag from its child: the backdrop is opaque and covers all of 800 ×
    // 600.
    EXPECT_TRUE(full->HasFlags(TWindow::FlagOpaque));
    EXPECT_EQ(Frame(), "full backdrop ");

    // Shrunk, it no longer covers the dialog.
    backdrop->SetSize(Width, Height - 1);
    // One row is enough: 599 of 600 leaves a strip through which the lower layers could show, so
    // they are drawn again.
    EXPECT_FALSE(full->HasFlags(TWindow::FlagOpaque));
    EXPECT_EQ(Frame(), "screen picture middle full backdrop ");

    // Hidden windows draw nothing, children included.
    backdrop->SetSize(Width, Height);
    middle->SetFlags(middle->GetFlags() & ~TWindow::FlagVisible);
    // The pop leaves the hidden middle window on top, so only the screen and its picture still
    // draw.
    manager.PopModal();
    EXPECT_EQ(Frame(), "screen picture ");

    manager.SetTopModalOnly(true);
    // Made visible again first, because in this mode nothing but the top window could draw.
    middle->SetFlags(middle->GetFlags() | TWindow::FlagVisible);
    EXPECT_EQ(Frame(), "middle ");
}

TEST_F(WindowManagerDrawTest, APopWhileDrawingStopsTheStackForTheRestOfTheFrame)
{
    screen->onDraw = [&]
    {
        // The hook runs in the second frame as well. Without this test it would then pop the
        // middle window too.
        if (manager.GetTopModal() == full)
            manager.PopModal();
    };
    // The screen finishes its own subtree; the layers above it wait for the next frame.
    EXPECT_EQ(Frame(), "screen picture ");
    EXPECT_EQ(Frame(), "screen picture middle ");
}

TEST_F(WindowManagerDrawTest, TheScreenClearsUnlessItHasNoBackgroundOrIsCoveredWithoutAlwaysClear)
{
    // The probes issue no device draws of their own, so the draws counted below are this screen's
    // background fills.
    auto* plain = new TScreen;
    manager.PushModal(plain);
    struct Case
    {
        const char* name;
        bool noBackground;
        bool alwaysClear;
        bool dialogAbove;
        size_t fills;
    };
    // The always-clear setting matters only under a dialog: with it off, the screen on top still
    // fills once, and the covered screen not at all.
    const Case cases[] = {
        {"top", false, true, false, 1},
        {"no background", true, true, false, 0},
        {"only while on top", false, false, false, 1},
        {"always clear under a dialog", false, true, true, 1},
        {"not under a dialog", false, false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        plain->SetNoBackground(c.noBackground);
        plain->SetAlwaysClear(c.alwaysClear);
        if (c.dialogAbove)
            manager.PushModal(new DrawProbe<TModalWindow>("dialog", {}));
        device->ClearCalls();
        Frame();
        EXPECT_EQ(Draws(), c.fills);
        // Popped within the same pass, so the next case starts with the plain screen on top again.
        if (c.dialogAbove)
            manager.PopModal();
    }
}

TEST_F(WindowManagerDrawTest, TheDebugOutlineFramesTheWindowUnderThePointer)
{
    manager.SetDebugOutline(true);
    // With both dialogs gone the pointer can reach the screen's picture; a modal window on top
    // would take the input.
    manager.PopModal();
    manager.PopModal();
    TInputEvent move;
    move.type = TInputEvent::kMove;
    move.x = 50;
    move.y = 50;
    manager.HandleEvent(move);
    ASSERT_NE(manager.GetMouseWindow(), nullptr);
    EXPECT_EQ(manager.GetMouseWindow()->GetName(), "picture");
    device->ClearCalls();
    Frame();
    EXPECT_EQ(Draws(), 4u);
    manager.SetDebugOutline(false);
    device->ClearCalls();
    Frame();
    // The same frame without the outline makes no draws, so the four counted above all belong to
    // the outline.
    EXPECT_EQ(Draws(), 0u);
}

TEST_F(WindowManagerDrawTest, TheRootWindowTakesTheViewportSize)
{
    EXPECT_EQ(manager.GetRootWindow(), screen);
    EXPECT_EQ(screen->GetScreenRect(), TRect(0, 0, Width, Height));
    EXPECT_EQ(full->GetScreenRect(), TRect(0, 0, Width, Height));
    // This screen is never pushed, so its flags and name come from construction alone.
    TScreen plain;
    EXPECT_TRUE(plain.HasFlags(TWindow::FlagOpaque | TWindow::FlagClassMarker | TWindow::FlagModalRoot));
    EXPECT_EQ(plain.GetName(), "_screen_");
}

TEST_F(WindowManagerDrawTest, ScriptsChooseToDrawOnlyTheTopModalWindow)
{
    auto* script = new TWindowScript(); // the host's main task list owns it
    manager.Attach(script);
    ASSERT_TRUE(script->DoLuaString("SetTopModalOnly(true)"));
    // The setting holds from frame to frame until the script switches it off, after which the
    // whole stack draws again.
    EXPECT_EQ(Frame(), "full ");
    ASSERT_TRUE(script->DoLuaString("SetTopModalOnly(false)"));
    EXPECT_EQ(Frame(), "screen picture middle full ");
}

} // namespace
} // namespace HV50
