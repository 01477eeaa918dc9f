/*
 * Checks game windows and window bindings while they work in the engine's window tree. A
 * ProbeWindow is an engine window and its own binding at once, whereas qlCWindowKV wraps an engine
 * window that exists separately. AddProbe hangs probes in the tree, the tests then drive them
 * through Update, input events, scripts or messages, and the probe's counters and lists show what
 * reached it.
 */
#include "core/ui/TWindowAnim.h"
#include "game/framework/qlCAnimTaskKV.h"
#include "game/framework/qlCMessageKV.h"
#include "game/framework/qlCWindowKV.h"
#include "game/framework/qlIClock.h"
#include "tests/core/ui/WindowScriptTestSupport.h"
#include "tests/game/framework/ProbeWindow.h"
#include "tests/game/framework/kit/ScreenBuilder.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

class WindowBindingTest : public WindowScriptTest
{
protected:
    // A game window added to the root at the rectangle.
    ProbeWindow* AddProbe(const char* name, TWindow* parent, const TRect& rect)
    {
        // No test deletes a probe after it has joined its parent, so the returned pointer is only
        // for looking at it.
        auto* probe = new ProbeWindow();
        probe->SetName(name);
        probe->SetPosition(rect.left, rect.top);
        // The rectangle holds edges, not a size: {10, 20, 110, 70} becomes position (10, 20) and
        // size 100 x 50.
        probe->SetSize(rect.right - rect.left, rect.bottom - rect.top);
        parent->AddChild(probe, true);
        return probe;
    }
};

TEST_F(WindowBindingTest, AGameWindowIsItsOwnTarget)
{
    ProbeWindow* probe = AddProbe("probe", m_root, {10, 20, 110, 70});
    // Null although the probe is itself a TWindow: there is no second window behind it. Code that
    // asks a binding for its engine window therefore refuses a probe.
    EXPECT_EQ(probe->GetEngineWindow(), nullptr);
    EXPECT_EQ(probe->GetComponent(), probe);
    EXPECT_EQ(probe->GetWidth(), 100);
    EXPECT_EQ(probe->GetHeight(), 50);
    EXPECT_EQ(probe->GetName(), "probe");
    EXPECT_EQ(probe->GetPosition(), qlPoint(10, 20));

    probe->SetPosition(30, 40);
    probe->SetSize(5, 6);
    probe->SetName("renamed");
    // The far edges follow from position plus size: 30 + 5 and 40 + 6.
    EXPECT_EQ(probe->GetRect(), TRect(30, 40, 35, 46));
    EXPECT_EQ(m_root->FindChild("renamed", -1), probe);

    // Class tests: its own id, the binding's and the engine window's.
    EXPECT_TRUE(probe->IsKindOf(ProbeWindow::ClassId()));
    EXPECT_TRUE(probe->IsKindOf(qlCWindowKV::ClassId()));
    EXPECT_TRUE(probe->IsKindOf(TWindow::ClassId()));
    EXPECT_FALSE(probe->IsKindOf(TModalWindow::ClassId()));
}

TEST_F(WindowBindingTest, GetChildFindsAnyDescendantOrStandsForNothing)
{
    ProbeWindow* probe = AddProbe("probe", m_root, {0, 0, 500, 500});
    auto* inner = new TWindow();
    inner->SetName("inner");
    inner->SetPosition(7, 8);
    inner->SetSize(20, 30);
    probe->AddChild(inner, true);

    // The search starts at the root while "inner" sits below the probe, so it has to go deeper
    // than direct children.
    const auto found = std::make_shared<qlCWindowKV>(m_root)->GetChild("inner");
    EXPECT_EQ(found->GetEngineWindow(), inner);
    EXPECT_EQ(found->GetName(), "inner");
    EXPECT_EQ(found->GetWidth(), 20);
    EXPECT_EQ(found->GetHeight(), 30);
    EXPECT_EQ(found->GetPosition(), qlPoint(7, 8));
    EXPECT_EQ(found->GetFlags(), inner->GetFlags());
    // Moving through the binding changes the engine window itself and keeps its size: 40 + 20 and
    // 50 + 30 give the far corner.
    found->SetPosition(40, 50);
    EXPECT_EQ(inner->GetRect(), TRect(40, 50, 60, 80));
    // A found window is not a game window of the probe's class.
    EXPECT_FALSE(found->GetComponent()->IsKindOf(ProbeWindow::ClassId()));
    EXPECT_TRUE(probe->GetChild("inner")->GetComponent() == inner);

    // A failed search answers a binding over null, not a null pointer. Callers can go on calling
    // it, but have to test GetEngineWindow to learn whether anything was found.
    const auto absent = probe->GetChild("nobody");
    EXPECT_EQ(absent->GetEngineWindow(), nullptr);
    EXPECT_EQ(absent->GetName(), "");
    EXPECT_FALSE(absent->GetComponent()->IsKindOf(ProbeWindow::ClassId()));

    // Each call makes a new binding.
    EXPECT_NE(probe->GetChild("inner"), probe->GetChild("inner"));
}

TEST_F(WindowBindingTest, GetParentOfTheRootStandsForNothing)
{
    ProbeWindow* probe = AddProbe("probe", m_root, {0, 0, 10, 10});
    EXPECT_EQ(probe->GetParent()->GetEngineWindow(), m_root);
    // The step above the root gives a binding over null as well, so a walk up the tree ends on a
    // null engine window.
    EXPECT_EQ(probe->GetParent()->GetParent()->GetEngineWindow(), nullptr);
}

TEST_F(WindowBindingTest, UpdateAnsweringFalseEndsTheAnimationAndAnimateStartsAnother)
{
    ProbeWindow* probe = AddProbe("probe", m_root, {0, 0, 10, 10});
    probe->Animate(0, 1);
    ASSERT_NE(probe->GetAnimTaskIfAny(), nullptr);
    Update(16);
    EXPECT_EQ(probe->updates, 1);
    EXPECT_NE(probe->GetAnimTaskIfAny(), nullptr);

    // keepRunning is the probe's answer to an update. The update that answers false still counts,
    // which brings updates to 2, and the task is gone after it.
    probe->keepRunning = false;
    Update(16);
    EXPECT_EQ(probe->updates, 2);
    EXPECT_EQ(probe->GetAnimTaskIfAny(), nullptr);
    // With no task left, another tick must not reach the probe.
    Update(16);
    EXPECT_EQ(probe->updates, 2);

    // Set back before Animate, or the new animation would end at its first update.
    probe->keepRunning = true;
    probe->Animate(0, 1);
    Update(16);
    EXPECT_EQ(probe->updates, 3);
}

TEST_F(WindowBindingTest, TheAnimationTaskRunsOnTheModalWindowsClock)
{
    ProbeWindow* probe = AddProbe("probe", m_root, {0, 0, 10, 10});
    // Answers a task even though nothing has called Animate on this probe.
    const auto task = probe->GetAnimTask();
    ASSERT_NE(task, nullptr);
    const auto clock = task->GetClock();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->GetEngineClock(), m_root->GetClock());
    // Two calls give different objects, so tasks cannot be told apart or matched by pointer.
    EXPECT_NE(probe->GetAnimTask(), task);
}

TEST_F(WindowBindingTest, AnUnhandledClickReachesTheParent)
{
    ProbeWindow* parent = AddProbe("parent", m_root, {100, 100, 300, 300});
    parent->handleClicks = true;
    // The child's rectangle is relative to its parent, so on screen it spans 110 to 150 both ways
    // and contains the click at (120, 130).
    ProbeWindow* child = AddProbe("child", parent, {10, 10, 50, 50});

    TInputEvent click;
    click.type = TInputEvent::kLeftButtonDown;
    click.x = 120;
    click.y = 130;
    m_windows->HandleEvent(click);

    ASSERT_EQ(child->clicks.size(), 1u);
    // Each window gets the click in its own coordinates: 120 - 110 and 130 - 110 for the child,
    // 120 - 100 and 130 - 100 for the parent.
    EXPECT_EQ(child->clicks[0], qlPoint(10, 20));
    ASSERT_EQ(parent->clicks.size(), 1u);
    EXPECT_EQ(parent->clicks[0], qlPoint(20, 30));
}

TEST_F(WindowBindingTest, KeysLoseTheirModifiersAndFocusReachesTheHook)
{
    ProbeWindow* probe = AddProbe("probe", m_root, {0, 0, 10, 10});
    // The cast reaches the engine's form with modifiers. The probe records just 65, without the
    // shift and control flags.
    EXPECT_TRUE(static_cast<TWindow*>(probe)->OnKeyDown(65, TInputEvent::kShift | TInputEvent::kControl));
    // Handlers of the same form in the engine window and the interface are one.
    TWindow* engine = probe;
    EXPECT_TRUE(engine->OnKeyUp(66));
    EXPECT_TRUE(engine->OnChar("x"));
    // The probe notes a released key as a negative code, so one list shows both the order and the
    // kind of the key events.
    EXPECT_EQ(probe->keys, (std::vector<int>{65, -66}));
    EXPECT_EQ(probe->characters, "x");
    EXPECT_TRUE(m_windows->SetFocus(probe));
    EXPECT_EQ(probe->focusGained, 1);
}

TEST_F(WindowBindingTest, InitSeesTheDescriptionsNameAndRectangle)
{
    // The script names its window type "Probe", so the type has to be registered before the script
    // runs.
    m_windows->RegisterWindowType("Probe", &ProbeWindow::Create);
    ASSERT_TRUE(
        Run("MakeDialog{Probe{name = 'probe', x = 10, y = 20, w = 30, h = 40, speed = 7.9, title = 'hi'}}"));
    auto* probe = FindKitWindow<ProbeWindow>(*m_root, "probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->initName, "probe");
    EXPECT_EQ(probe->initPosition, qlPoint(10, 20));
    EXPECT_EQ(probe->initWidth, 30);
    EXPECT_EQ(probe->initHeight, 40);
    // The script's 7.9 arrives as 7: the fraction is cut off, not rounded.
    EXPECT_EQ(probe->initSpeed, 7);
    EXPECT_EQ(probe->initTitle, "hi");
}

TEST_F(WindowBindingTest, MessagesReachTheHandlerAndUnhandledOnesBubble)
{
    ProbeWindow* parent = AddProbe("parent", m_root, {0, 0, 100, 100});
    parent->handleMessages = true;
    ProbeWindow* child = AddProbe("child", parent, {0, 0, 10, 10});

    // A message the game makes is an engine message that SendMessage takes over.
    child->SendMessage(new qlCMessageKV(child->GetParent().get(), "ShowHint"));
    // handleMessages is set on the parent alone, so the child notes the message and lets it go on
    // upwards.
    EXPECT_EQ(child->messages, std::vector<std::string>{"ShowHint"});
    EXPECT_EQ(parent->messages, std::vector<std::string>{"ShowHint"});

    // Cleared so that the line looked for below can only come from the null message.
    ClearLog();
    child->SendMessage(nullptr);
    EXPECT_TRUE(Logged("SendMessage: no message"));
}

TEST_F(WindowBindingTest, ChildrenWithoutAnEngineWindowAreRefusedWithALogLine)
{
    ProbeWindow* probe = AddProbe("probe", m_root, {0, 0, 10, 10});
    auto gameWindow = std::make_shared<ProbeWindow>();
    ClearLog();
    probe->AddChild(std::static_pointer_cast<qlIWindowBase>(gameWindow));
    probe->RemoveChild(std::static_pointer_cast<qlIWindowBase>(gameWindow));
    probe->AddChild(std::shared_ptr<qlIWindowBase>());
    EXPECT_TRUE(Logged("AddChild: the child has no engine window"));
    EXPECT_TRUE(Logged("RemoveChild: the child has no engine window"));
    // The qualified call asks the engine for the raw parent. The interface's GetParent answers a
    // binding even where there is no parent, so it could not be compared with null.
    EXPECT_EQ(gameWindow->TWindow::GetParent(), nullptr);
    EXPECT_TRUE(probe->GetChildren().IsEmpty());
}

} // namespace
} // namespace HV50
