/*
 * Checks the window manager binding by acting through it and looking at the engine's own manager,
 * m_windows. Windows pass through it as shared bindings, and calls that need an engine window log
 * a line and change nothing when there is none. The fixture's root already stands on the modal
 * stack, so counts start at 1. DestroyWindow only detaches a window, and ProcessDeferredDestroy
 * finishes the job, which is why several tests end with it.
 */
#include "core/ui/TScreen.h"
#include "game/framework/qlCKorvaneEngineFactory.h"
#include "game/framework/qlCModalWindowKV.h"
#include "game/framework/qlCWindowManagerKV.h"
#include "game/framework/qlIEventHookSource.h"
#include "game/framework/qlIScreen.h"
#include "game/framework/qlIWindow.h"
#include "tests/core/ui/WindowScriptTestSupport.h"
#include "tests/game/framework/ProbeWindow.h"
#include "tests/game/framework/kit/ScopedFrameworkFakes.h"
#include "tests/game/framework/kit/ScreenBuilder.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

// Hands out a hook that counts the events it is offered and handles them all.
class CountingHookSource : public qlIEventHookSource, public TWindowManager::TEventHook
{
public:
    // The source is its own hook, so it answers the same pointer each time and a removal can match
    // what was added.
    TWindowManager::TEventHook* GetEventHook() override { return this; }
    bool OnEvent(const TInputEvent& /*event*/) override
    {
        ++offered;
        return true;
    }

    int offered = 0;
};

// An engine window that reports its deletion.
class NotedWindow : public TWindow
{
public:
    // The flag is held by reference and written by the destructor, so it has to outlive the
    // window.
    explicit NotedWindow(bool& deleted) : m_deleted(deleted) {}
    ~NotedWindow() override { m_deleted = true; }

private:
    bool& m_deleted;
};

class WindowManagerBindingTest : public WindowScriptTest
{
protected:
    // A named modal window pushed on the stack, as the binding sees it.
    std::shared_ptr<qlIModalWindow> Push(const char* name)
    {
        // The factory puts an engine modal window behind the binding, which PushModal needs in
        // order to accept it.
        std::shared_ptr<qlIModalWindow> modal = m_factory.CreateModalWindow();
        modal->SetName(name);
        m_binding.PushModal(modal);
        return modal;
    }

    // Built without arguments, yet it works on the same manager as m_windows, so the tests can act
    // through one and check through the other.
    qlCWindowManagerKV m_binding;
    qlCKorvaneEngineFactory m_factory;
};

TEST_F(WindowManagerBindingTest, PopModalPopsDownToTheNamedWindowEvenBelowTheTop)
{
    Push("first");
    const auto second = Push("second");
    Push("third");
    // Three pushes on top of the fixture's root.
    ASSERT_EQ(m_windows->GetModalCount(), 4);
    EXPECT_EQ(m_binding.GetTopModal()->GetName(), "third");

    // "third" lies above "second" and goes with it: 4 - 2 leaves the root and "first".
    m_binding.PopModal(second);
    EXPECT_EQ(m_windows->GetModalCount(), 2);
    EXPECT_EQ(m_binding.GetTopModal()->GetName(), "first");
    m_windows->ProcessDeferredDestroy();
}

TEST_F(WindowManagerBindingTest, AnEmptyStackGivesABindingOverNothing)
{
    // Takes the fixture's root off the stack too, which gives the empty stack this case needs.
    m_windows->Shutdown();
    ASSERT_EQ(m_windows->GetModalCount(), 0);
    const auto top = m_binding.GetTopModal();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetEngineWindow(), nullptr);
    ClearLog();
    EXPECT_EQ(top->GetName(), "");
    EXPECT_EQ(top->GetWidth(), 0);
    top->SetPosition(1, 2);
    top->SendMessage(new TMessage(TMessage::kGeneric, "lost"));
    // A search from a binding over nothing answers another such binding, so chained calls keep
    // working.
    EXPECT_EQ(top->GetChild("any")->GetEngineWindow(), nullptr);
    EXPECT_TRUE(Logged("GetName: the binding holds no window"));
    EXPECT_TRUE(Logged("SetPosition: the binding holds no window"));
    // Popping a window over nothing pops nothing.
    m_binding.PopModal(top);
    EXPECT_TRUE(Logged("PopModal: the window stands for no engine window"));
}

TEST_F(WindowManagerBindingTest, ScriptRunsParentTheirWindowsToTheGivenWindow)
{
    m_windows->RegisterWindowType("Probe", &ProbeWindow::Create);
    // The script has to be among the assets before RunScriptFile asks for it by path.
    Assets({{"scripts/panel.lua", "MakeDialog{Probe{name = 'made', w = 10, h = 10}}"}});
    const auto holder = m_factory.CreateWindow();
    holder->SetName("holder");
    // Hung below the root so that the searches from the root can reach what the scripts make. The
    // binding around the root is temporary, but the link it makes lives in the engine's tree.
    std::make_shared<qlCWindowKV>(m_root)->AddChild(holder);

    EXPECT_TRUE(m_binding.RunScriptFile(holder, "scripts/panel.lua"));
    TWindow* made = m_root->FindChild("made", -1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParent(), holder->GetEngineWindow());
    EXPECT_TRUE(made->IsKindOf(ProbeWindow::ClassId()));

    EXPECT_TRUE(m_binding.RunLuaString(holder, "MakeDialog{Probe{name = 'second'}}"));
    EXPECT_EQ(m_root->FindChild("second", -1)->GetParent(), holder->GetEngineWindow());
}

TEST_F(WindowManagerBindingTest, WindowsWithoutAnEngineWindowAreRefusedWithALogLine)
{
    // A probe is a window itself but has no engine window behind it, so each call below has to
    // turn it down.
    const auto gameWindow = std::make_shared<ProbeWindow>();
    ClearLog();
    m_binding.PushModal(gameWindow);
    m_binding.DestroyWindow(gameWindow);
    EXPECT_FALSE(m_binding.RunScriptFile(gameWindow, "scripts/none.lua"));
    // A null pointer is treated like a binding without an engine window: the same log line, and
    // false as the answer.
    EXPECT_FALSE(m_binding.RunLuaString(nullptr, "x = 1"));
    EXPECT_TRUE(Logged("PushModal: the window stands for no engine window"));
    EXPECT_TRUE(Logged("DestroyWindow: the window stands for no engine window"));
    EXPECT_TRUE(Logged("RunScriptFile: the window stands for no engine window"));
    EXPECT_TRUE(Logged("RunLuaString: the window stands for no engine window"));
    // Just the fixture's root: the refused push left the stack alone.
    EXPECT_EQ(m_windows->GetModalCount(), 1);

    // A plain window is no modal window.
    const auto plain = m_factory.CreateWindow();
    // This window has an engine window, so it gets past the first check and is refused for its
    // kind, with a different log line.
    m_binding.PushModal(plain);
    EXPECT_TRUE(Logged("PushModal: the window is not a modal window"));
    EXPECT_EQ(m_windows->GetModalCount(), 1);
    // The refused push did not take the window and it has no parent, so the test disposes of it
    // here.
    m_binding.DestroyWindow(plain);
    m_windows->ProcessDeferredDestroy();
}

TEST_F(WindowManagerBindingTest, DestroyWindowTakesTheWindowOutOfTheTreeAtOnce)
{
    const auto doomed = m_factory.CreateWindow();
    doomed->SetName("doomed");
    std::make_shared<qlCWindowKV>(m_root)->AddChild(doomed);
    m_binding.DestroyWindow(doomed);
    // Looked up before the deferred pass runs, because the window has to be out of the tree as
    // soon as DestroyWindow returns.
    EXPECT_EQ(m_root->FindChild("doomed", -1), nullptr);
    m_windows->ProcessDeferredDestroy();
}

TEST_F(WindowManagerBindingTest, TheScreenBindingFindsWindowsAnywhereInTheTree)
{
    m_windows->Shutdown();
    TScreen* screen = BuildScreen(*m_windows, {{"board", &ProbeWindow::Create, {10, 10, 200, 200}},
                                               {"panel", &TWindow::Create, {0, 0, 50, 50}}});
    auto* board = FindKitWindow<ProbeWindow>(*screen, "board");
    ASSERT_NE(board, nullptr);
    // "panel" exists but is a plain TWindow: the search answers null when the name fits and the
    // class does not.
    EXPECT_EQ(FindKitWindow<ProbeWindow>(*screen, "panel"), nullptr);
    auto* deep = new TWindow();
    deep->SetName("deep");
    // "deep" hangs below the board, two levels under the screen, so finding it shows that the
    // binding searches the whole tree.
    board->TWindow::AddChild(deep, true);

    const auto bound = m_binding.GetScreen();
    EXPECT_EQ(bound->GetEngineWindow(), screen);
    EXPECT_EQ(bound->GetName(), "screen");
    EXPECT_EQ(bound->GetWidth(), 1024);
    EXPECT_EQ(bound->GetChild("deep")->GetEngineWindow(), deep);
    // The screen is the top of the tree, so its parent is a binding over nothing.
    EXPECT_EQ(bound->GetParent()->GetEngineWindow(), nullptr);
}

TEST_F(WindowManagerBindingTest, EventHooksReachTheManagerThroughTheirSource)
{
    CountingHookSource source;
    TInputEvent move;
    move.type = TInputEvent::kMove;
    // The hook is passed as a raw pointer to a local, so it has to be removed before source goes
    // out of scope.
    m_binding.AddEventHook(&source);
    m_windows->HandleEvent(move);
    EXPECT_EQ(source.offered, 1);
    EXPECT_TRUE(m_binding.RemoveEventHook(&source));
    // A second removal finds nothing and says so with false.
    EXPECT_FALSE(m_binding.RemoveEventHook(&source));
    m_windows->HandleEvent(move);
    // Still 1, since the second event came after the removal.
    EXPECT_EQ(source.offered, 1);
}

TEST_F(WindowManagerBindingTest, AKeptWindowOutlivesDestroyWindowUntilReleased)
{
    bool deleted = false;
    auto* engine = new NotedWindow(deleted);
    m_root->AddChild(engine, true);
    const auto window = std::make_shared<qlCWindowKV>(engine);

    // Has to come before the deferred pass, or that pass would delete the window. Being kept does
    // not stop DestroyWindow from being called on it, it only holds back the deletion.
    m_binding.AddKeepAlive(window);
    m_binding.DestroyWindow(window);
    m_windows->ProcessDeferredDestroy();
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(m_windows->IsKeptAlive(engine));

    m_binding.RemoveKeepAlive(window);
    // Once nothing keeps the window, the next pass deletes it without a second DestroyWindow.
    m_windows->ProcessDeferredDestroy();
    EXPECT_TRUE(deleted);
}

TEST_F(WindowManagerBindingTest, HookAndKeepAliveCallsOverNothingLogAndDoNothing)
{
    ClearLog();
    m_binding.AddEventHook(nullptr);
    EXPECT_FALSE(m_binding.RemoveEventHook(nullptr));
    const auto gameWindow = std::make_shared<ProbeWindow>();
    m_binding.AddKeepAlive(gameWindow);
    m_binding.RemoveKeepAlive(nullptr);
    EXPECT_TRUE(Logged("AddEventHook: there is no event hook"));
    EXPECT_TRUE(Logged("RemoveEventHook: there is no event hook"));
    EXPECT_TRUE(Logged("AddKeepAlive: the window stands for no engine window"));
    EXPECT_TRUE(Logged("RemoveKeepAlive: the window stands for no engine window"));
    // The probe's engine window is null, and AddKeepAlive must not have stored that null as a kept
    // window.
    EXPECT_FALSE(m_windows->IsKeptAlive(nullptr));
}

TEST_F(WindowManagerBindingTest, TheRecordingBindingForwardsToTheRealManager)
{
    // While this object is in scope, GetWindowManager answers a manager that notes each call in
    // fakes.windowManager.calls.
    ScopedFrameworkFakes fakes;
    CountingHookSource source;
    const auto kept = m_factory.CreateWindow();
    GetWindowManager()->AddEventHook(&source);
    GetWindowManager()->AddKeepAlive(kept);
    // Asked of the engine's manager, to show that the call was passed on and not merely noted.
    EXPECT_TRUE(m_windows->IsKeptAlive(kept->GetEngineWindow()));
    GetWindowManager()->RemoveKeepAlive(kept);
    EXPECT_FALSE(m_windows->IsKeptAlive(kept->GetEngineWindow()));
    EXPECT_TRUE(GetWindowManager()->RemoveEventHook(&source));
    GetWindowManager()->Invalidate();
    const auto top = GetWindowManager()->GetTopModal();
    EXPECT_EQ(top->GetEngineWindow(), m_root);
    GetWindowManager()->PopModal(top);
    // The list keeps the order of the calls, and the entry for PopModal also carries the window's
    // name.
    EXPECT_EQ(fakes.windowManager.calls,
              (std::vector<std::string>{"AddEventHook", "AddKeepAlive", "RemoveKeepAlive", "RemoveEventHook",
                                        "Invalidate", "GetTopModal", "PopModal(root)"}));
    // The root was the only modal window, so popping it through the recorder empties the real
    // stack.
    EXPECT_EQ(m_windows->GetModalCount(), 0);
    // "kept" never joined the tree, so the test destroys it, using the plain binding after the
    // recorded calls have been compared.
    m_binding.DestroyWindow(kept);
    m_windows->ProcessDeferredDestroy();
}

} // namespace
} // namespace HV50
