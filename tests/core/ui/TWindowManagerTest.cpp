/*
 * Checks how the window manager routes input, focus and messages, stacks modal windows, runs task
 * lists and defers the deletion of windows. Probe windows and other recorders write the calls they
 * receive into one shared journal, to which the fake host also writes, so a test compares the
 * exact order of calls as text. The fixture builds a small window tree under one modal screen and
 * empties the journal. A test usually prepares its windows, clears the journal again, sends an
 * event or runs an update, and compares. Destructors write entries too, which shows at which point
 * a queued window is really deleted.
 */
#include "core/ui/TWindowManager.h"

#include "core/base/TClock.h"
#include "core/ui/TKeyCodes.h"
#include "core/ui/TMessage.h"
#include "core/ui/TModalWindow.h"
#include "core/ui/TTask.h"
#include "core/ui/TTaskList.h"
#include "core/ui/TWindow.h"
#include "tests/core/render/LogCapture.h"
#include "tests/core/ui/FakeWindowHost.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace HV50
{
namespace
{

// The fake host gets a pointer to this string and adds entries such as "exit(0)" and "open(...)"
// between those of the windows. Being global, it outlives the fixture, so a destructor that runs
// while the manager goes away can still write to it.
std::string g_journal;

// A missing window reads as "null", so a focus change without a previous window can be written
// down as well.
std::string Name(const TWindow* window)
{
    return window ? window->GetName().c_str() : "null";
}

// Writes each call into the journal as "name:op(x,y) "; answers true for the operations listed
// in handles, and runs the optional hook first.
template <typename Base> class Probe : public Base
{
public:
    explicit Probe(const char* name, TRect rect = {}, std::set<std::string> handles = {})
        : m_handles(std::move(handles))
    {
        this->SetName(name);
        this->SetPosition(rect.left, rect.top);
        this->SetSize(rect.right - rect.left, rect.bottom - rect.top);
    }
    // Runs before the base destructor, so the name can still be read. It also puts a parent ahead
    // of the children that its base part deletes: a panel with a button gives "~panel ~button ".
    ~Probe() override { g_journal += "~" + Name(this) + " "; }

    bool OnMouseDown(const TPoint& p) override { return Note("down", p); }
    bool OnMouseUp(const TPoint& p) override { return Note("up", p); }
    bool OnMouseMove(const TPoint& p) override { return Note("move", p); }
    // A leave carries no point and is written as (0,0), whatever the pointer's position.
    bool OnMouseLeave() override { return Note("leave", {}); }
    // The key code takes the place of x, so 'a' reads "key(97,0)". OnChar does the same with the
    // first byte of its text.
    bool OnKeyDown(int key, int /*modifiers*/) override { return Note("key", {key, 0}); }
    bool OnChar(const TString& text) override { return Note("char", {static_cast<int>(text.c_str()[0]), 0}); }
    void OnSetFocus(TWindow* previous) override
    {
        g_journal += Name(this) + ":focus(" + Name(previous) + ") ";
        // The entry is written before this call because a modal window's base passes the focus on
        // to its default child. The journal then reads "dialog:focus(screen) ok:focus(dialog) ",
        // in the order of the changes.
        Base::OnSetFocus(previous);
    }
    // Reaches the windows inside a popped modal window: popping a dialog with an "ok" child writes
    // "ok:popped " and no such entry for the dialog itself.
    void OnModalPopped() override { g_journal += Name(this) + ":popped "; }
    // Does not call the base, so a modal probe leaves out the message handling of TModalWindow. A
    // test that wants that handling has to call the base method by its qualified name. The hook is
    // not run here either.
    bool OnMessage(TMessage* message) override
    {
        g_journal += Name(this) + ":msg(" + message->GetName().c_str() + ") ";
        return m_handles.contains("msg");
    }
    void SetFocusable() { this->AddClassFlags(TWindow::FlagFocusable); }

    std::function<void()> hook;

private:
    bool Note(const char* op, const TPoint& p)
    {
        // Written ahead of the hook, so whatever the hook sets off follows its cause: a push from
        // a press gives "tracked:down(5,5) tracked:leave(0,0) ...".
        g_journal += Name(this) + ":" + op + "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ") ";
        if (hook)
            hook();
        // Members are still read after the hook. A hook may therefore queue its own window for
        // destruction but must not delete it outright.
        return m_handles.contains(op);
    }
    std::set<std::string> m_handles;
};

using ProbeWindow = Probe<TWindow>;
using ProbeModal = Probe<TModalWindow>;

class JournalTask : public TTask
{
public:
    JournalTask(const char* name, std::function<void()> hook = {}) : m_name(name), m_hook(std::move(hook)) {}
    bool Fire() override
    {
        g_journal += m_name + " ";
        if (m_hook)
            m_hook();
        // A task that answers true runs again: "main" appears in both updates of the test on task
        // lists.
        return true;
    }

private:
    std::string m_name;
    std::function<void()> m_hook;
};

// Pause answers whether the clock was paused already; a running clock is started again.
bool IsPaused(TModalWindow* window)
{
    const bool paused = window->GetClock()->Pause();
    // Leaves the clock as it was found. Without the restart the check itself would stop a running
    // clock, and a second check of the same window would report a pause.
    if (!paused)
        window->GetClock()->Start();
    return paused;
}

// Takes every message (or none) and notes its name and whether it had a sender.
class JournalListener : public TWindowManager::TMessageListener
{
public:
    explicit JournalListener(bool takes) : m_takes(takes) {}
    // The manager owns its listeners and deletes them; this entry shows when that happens during a
    // shutdown.
    ~JournalListener() override { g_journal += "~listener "; }
    bool OnMessage(TMessage* message) override
    {
        g_journal +=
            std::string("heard(") + message->GetName().c_str() + (message->GetSender() ? ",sender) " : ") ");
        // A listener that answers true keeps the message from the windows; false lets it go on to
        // the focus window.
        return m_takes;
    }

private:
    bool m_takes;
};

// Takes the press-any-key messages of tests that look only at the routing.
class SwallowListener : public TWindowManager::TMessageListener
{
public:
    // Writes nothing itself. If the message were not taken here, it would go on to the windows,
    // and their "msg" entries would mix with the routing a test compares.
    bool OnMessage(TMessage* /*message*/) override { return true; }
};

// Notes each event as "name:hook(type) " and handles the types listed; runs the optional action
// first.
class JournalHook : public TWindowManager::TEventHook
{
public:
    explicit JournalHook(const char* name, std::set<int> handles = {})
        : m_name(name), m_handles(std::move(handles))
    {
    }
    bool OnEvent(const TInputEvent& event) override
    {
        g_journal += m_name + ":hook(" + std::to_string(event.type) + ") ";
        // The action runs after the entry and before the answer, so it can post messages or remove
        // other hooks while the event is still being handled.
        if (action)
            action();
        return m_handles.contains(event.type);
    }

    std::function<void()> action;

private:
    std::string m_name;
    std::set<int> m_handles;
};

TInputEvent Event(int type, int x = 0, int y = 0, int code = 0)
{
    TInputEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.code = code;
    return event;
}

// A screen of 400 × 300 holding, top-most first: a panel (10,10)-(210,110) with a button
// (20,20)-(70,50) inside, and under the panel a backdrop (0,0)-(300,200).
class WindowManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_journal.clear();
        // Set before the host is handed over, so its entries land in the same string in their true
        // order.
        host.journal = &g_journal;
        manager.SetHost(&host);
        screen = new ProbeModal("screen", {0, 0, 400, 300});
        manager.PushModal(screen);
        // Added before the panel and therefore beneath it: the later sibling is the upper one.
        backdrop = Add(screen, new ProbeWindow("backdrop", {0, 0, 300, 200}));
        panel = Add(screen, new ProbeWindow("panel", {10, 10, 210, 110}));
        // Positions are relative to the parent. In a panel at (10,10) this button starts at
        // (30,30) on the screen, so the point (35,35) reaches it as (5,5).
        button = Add(panel, new ProbeWindow("button", {20, 20, 70, 50}));
        // Drops the entries that building the tree has written, such as the screen taking the
        // focus, so a test starts with an empty journal.
        g_journal.clear();
    }

    template <typename W> W* Add(TWindow* parent, W* child)
    {
        parent->AddChild(child, true);
        return child;
    }

    void Send(int type, int x = 0, int y = 0, int code = 0) { manager.HandleEvent(Event(type, x, y, code)); }

    // Declared ahead of the manager, so it is destroyed after it: the manager keeps a pointer to
    // this host.
    FakeWindowHost host;
    TWindowManager manager;
    ProbeModal* screen = nullptr;
    ProbeWindow* backdrop = nullptr;
    ProbeWindow* panel = nullptr;
    ProbeWindow* button = nullptr;
};

TEST_F(WindowManagerTest, PointerEventsReachTheDeepestWindowAndFallThroughUnderneathThenToTheParent)
{
    manager.AddMessageListener(new SwallowListener);
    struct Case
    {
        const char* name;
        int x, y;
        std::set<std::string> buttonHandles;
        bool buttonEnabled;
        const char* expected;
    };
    // The point (35,35) is (5,5) in the button and (25,25) in the panel, and it stays (35,35) in
    // the backdrop and the screen, which both start at the origin. An answer of true ends the
    // walk, as in the first case.
    const Case cases[] = {
        {"handled by the button", 35, 35, {"up"}, true, "button:up(5,5) "},
        // The backdrop lies under the panel at that point, so it comes before the screen.
        {"falls through underneath",
         35,
         35,
         {},
         true,
         "button:up(5,5) panel:up(25,25) backdrop:up(35,35) screen:up(35,35) "},
        {"disabled button is skipped",
         35,
         35,
         {"up"},
         false,
         "panel:up(25,25) backdrop:up(35,35) screen:up(35,35) "},
        {"outside the panel", 250, 150, {}, true, "backdrop:up(250,150) screen:up(250,150) "},
        {"bare screen", 350, 250, {}, true, "screen:up(350,250) "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // What a probe handles is fixed when it is built, so each case replaces the button instead
        // of changing it.
        auto* probe = new ProbeWindow("button", {20, 20, 70, 50}, c.buttonHandles);
        panel->RemoveChild(button);
        manager.SafeDestroyWindow(button);
        button = Add(panel, probe);
        button->SetFlags(c.buttonEnabled ? button->GetFlags() | TWindow::FlagEnabled
                                         : button->GetFlags() & ~TWindow::FlagEnabled);
        // Deletes the old button now. Left in the queue, it would go at the start of the next
        // event and put "~button " into the compared text.
        manager.ProcessDeferredDestroy();
        g_journal.clear();
        Send(TInputEvent::kLeftButtonUp, c.x, c.y);
        EXPECT_EQ(g_journal, c.expected);
    }
}

TEST_F(WindowManagerTest, ATrackedWindowGetsTheLeaveOnceOutsideAndStillReceivesTheRelease)
{
    // Lies at (110,30)-(160,60) on the screen, so (120,40) arrives as (10,10) and the outside
    // point (35,35) as (-75,5).
    auto* tracked = Add(panel, new ProbeWindow("tracked", {100, 20, 150, 50}, {"move", "up"}));
    tracked->SetMouseTracking(true);
    g_journal.clear();

    Send(TInputEvent::kMove, 120, 40);
    EXPECT_EQ(g_journal, "tracked:move(10,10) ");
    g_journal.clear();
    // Outside: first the leave, then the move in its own coordinates; nothing else sees it.
    Send(TInputEvent::kMove, 35, 35);
    EXPECT_EQ(g_journal, "tracked:leave(0,0) tracked:move(-75,5) ");
    g_journal.clear();
    Send(TInputEvent::kLeftButtonUp, 35, 35);
    // The leave comes again ahead of the release: this is a second event outside the window, and
    // the first leave did not end the tracking.
    EXPECT_EQ(g_journal, "tracked:leave(0,0) tracked:up(-75,5) ");

    // Released: the pointer goes where it points again.
    tracked->SetMouseTracking(false);
    g_journal.clear();
    Send(TInputEvent::kMove, 35, 35);
    // Only the first entry is compared: "button:move(5,5) " is 17 characters long, and the
    // unhandled move goes on to the windows beneath.
    EXPECT_EQ(g_journal.substr(0, 17), "button:move(5,5) ");
    EXPECT_EQ(manager.GetMouseWindow(), button);
}

TEST_F(WindowManagerTest, ATrackedWindowUnderThePointerThatDeclinesAPressIsOfferedItOnce)
{
    manager.AddMessageListener(new SwallowListener);
    auto* tracked = Add(panel, new ProbeWindow("tracked", {100, 20, 150, 50}));
    // The window can now be reached in two ways, as a tracked window and as the one under the
    // pointer. The press must not take both: after the window declines, it goes on to the panel at
    // (110,30).
    tracked->SetMouseTracking(true);
    g_journal.clear();
    Send(TInputEvent::kLeftButtonDown, 120, 40);
    EXPECT_EQ(g_journal, "tracked:down(10,10) panel:down(110,30) backdrop:down(120,40) screen:down(120,40) ");
}

TEST_F(WindowManagerTest, RelativeMovesReachOnlyTrackedWindowsUnconvertedAndNeverLeave)
{
    host.mouseMode = 1;
    g_journal.clear();
    Send(TInputEvent::kMove, 3, -2);
    // A relative move has no position by which to find a window, so with nothing tracked it is
    // dropped.
    EXPECT_EQ(g_journal, "");

    auto* tracked = Add(panel, new ProbeWindow("tracked", {100, 20, 150, 50}, {"move", "down"}));
    tracked->SetMouseTracking(true);
    g_journal.clear();
    Send(TInputEvent::kMove, 3, -2);
    // The values are a step and not a place. Taking off the window's corner at (110,30) would turn
    // them into (-107,-32).
    EXPECT_EQ(g_journal, "tracked:move(3,-2) ");
    // Other pointer events keep their absolute point.
    g_journal.clear();
    Send(TInputEvent::kLeftButtonDown, 115, 35);
    EXPECT_EQ(g_journal, "tracked:down(5,5) ");
}

TEST_F(WindowManagerTest, AWindowThatStopsTrackingInItsLeaveLosesTheEvent)
{
    manager.AddMessageListener(new SwallowListener);
    auto* tracked = Add(panel, new ProbeWindow("tracked", {100, 20, 150, 50}, {"up"}));
    tracked->SetMouseTracking(true);
    // The hook also runs from the leave, which comes first because (5,5) lies outside the window.
    tracked->hook = [&] { tracked->SetMouseTracking(false); };
    g_journal.clear();
    Send(TInputEvent::kLeftButtonUp, 5, 5);
    // The window handles a release, so had it still been offered this one, "tracked:up" would
    // appear and end the routing. The event takes the ordinary way instead; (5,5) also misses the
    // panel, which starts at (10,10).
    EXPECT_EQ(g_journal, "tracked:leave(0,0) backdrop:up(5,5) screen:up(5,5) ");
    EXPECT_FALSE(screen->HasTracked());
}

TEST_F(WindowManagerTest, PointerLeaveGoesToEveryTrackedWindowAndListenersSeeScreenPoints)
{
    auto* first = Add(panel, new ProbeWindow("first", {100, 20, 150, 50}));
    auto* second = Add(panel, new ProbeWindow("second", {150, 20, 190, 50}));
    // Placed in the far corner, away from every point sent here, so its entry can come only from
    // its being a listener.
    auto* listener = Add(screen, new ProbeWindow("listener", {390, 290, 400, 300}, {"move"}));
    first->SetMouseTracking(true);
    second->SetMouseTracking(true);
    manager.AddMouseListener(listener);
    g_journal.clear();
    Send(TInputEvent::kLeave);
    EXPECT_EQ(g_journal, "first:leave(0,0) second:leave(0,0) ");

    // Tracking has to end first, or the move would go to these two windows ahead of the one under
    // the pointer.
    first->SetMouseTracking(false);
    second->SetMouseTracking(false);
    g_journal.clear();
    Send(TInputEvent::kMove, 350, 250);
    // The listener's point stays in screen coordinates; its answer does not end the routing.
    EXPECT_EQ(g_journal, "listener:move(350,250) screen:move(350,250) ");
}

TEST_F(WindowManagerTest, KeysGoToTheFocusWindowOrElseToTheTopModalWindow)
{
    manager.AddMessageListener(new SwallowListener);
    // Only the low byte of the code is passed on: 0x141 becomes 0x41, which is 65.
    Send(TInputEvent::kKeyDown, 0, 0, 0x141);
    EXPECT_EQ(g_journal, "screen:key(65,0) ");

    manager.SetFocus(button);
    g_journal.clear();
    Send(TInputEvent::kKeyDown, 0, 0, 'a');
    // Key events fall through like pointer events, at the event's unconverted point, up to the
    // modal root.
    EXPECT_EQ(g_journal, "button:key(97,0) panel:key(97,0) backdrop:key(97,0) screen:key(97,0) ");

    // Windows get the low byte as a signed value: named keys keep their negative codes.
    manager.SetFocus(screen);
    // Read as unsigned, a code of -5 would arrive as 251 and no longer match its named key.
    for (const int code :
         {static_cast<int>(kKeyLeft), static_cast<int>(kKeyF1), static_cast<int>(kKeyDelete)})
    {
        g_journal.clear();
        Send(TInputEvent::kKeyDown, 0, 0, code);
        EXPECT_EQ(g_journal, "screen:key(" + std::to_string(code) + ",0) ");
    }

    manager.SetFocus(button);
    g_journal.clear();
    // The setting is static and holds for one character: it eats the 'a' and is then spent, so the
    // 'b' gets through. Left set, it would carry over to the next manager.
    TWindowManager::SetSwallowNextChar(true);
    Send(TInputEvent::kCharacter, 0, 0, 'a');
    EXPECT_EQ(g_journal, "");
    Send(TInputEvent::kCharacter, 0, 0, 'b');
    EXPECT_EQ(g_journal, "button:char(98,0) panel:char(98,0) backdrop:char(98,0) screen:char(98,0) ");
}

TEST_F(WindowManagerTest, UnhandledKeyPressesAndReleasesBecomePressAnyKeyMessages)
{
    manager.AddMessageListener(new JournalListener(true));
    struct Case
    {
        const char* name;
        TWindow* focus;
        int type, x, y, code;
        const char* expected;
    };
    // A key press needs a focus window that declines it before it becomes a message, and a key
    // release never does. With the mouse it is the release that counts, not the press.
    const Case cases[] = {
        {"letter", button, TInputEvent::kKeyDown, 0, 0, 'q', "heard(raw:q) "},
        {"named key", button, TInputEvent::kKeyDown, 0, 0, -5, "heard(key:Left) "},
        {"key up", button, TInputEvent::kKeyUp, 0, 0, 'q', ""},
        {"no focus window", nullptr, TInputEvent::kKeyDown, 0, 0, 'q', ""},
        {"release", nullptr, TInputEvent::kLeftButtonUp, 350, 250, 0, "heard(mouse:up) "},
        {"press", nullptr, TInputEvent::kLeftButtonDown, 350, 250, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager.SetFocus(c.focus);
        g_journal.clear();
        Send(c.type, c.x, c.y, c.code);
        // The windows are offered the event first, so their entries are cut off and only what the
        // listener heard is compared.
        const std::size_t heard = g_journal.find("heard(");
        EXPECT_EQ(heard == std::string::npos ? "" : g_journal.substr(heard), c.expected);
    }
    auto* handler = Add(screen, new ProbeWindow("handler", {300, 200, 400, 300}, {"up"}));
    g_journal.clear();
    Send(TInputEvent::kLeftButtonUp, 350, 250);
    EXPECT_EQ(g_journal, "handler:up(50,50) ");
    // A handled release posts nothing at all; an empty queue rules out a message that is merely
    // waiting.
    EXPECT_EQ(manager.GetQueuedMessageCount(), 0);
    (void)handler;
}

TEST_F(WindowManagerTest, AMessageWhoseSenderIsDestroyedGoesToTheListenersThenTheFocusWindow)
{
    manager.AddMessageListener(new JournalListener(false));
    manager.SetFocus(backdrop);
    manager.PostMessage(new TMessage(TMessage::kButtonPress, "kept", button));
    g_journal.clear();
    manager.DispatchMessages();
    // With a sender it bubbles from there, past the listeners.
    EXPECT_EQ(g_journal, "button:msg(kept) panel:msg(kept) screen:msg(kept) ");

    manager.PostMessage(new TMessage(TMessage::kButtonPress, "orphan", button));
    screen->RemoveChild(panel);
    // The windows are not deleted yet, as no "~panel" appears below, but the message has already
    // lost its sender. Taking the panel away covers the button inside it, and the message then
    // goes the way of one sent by nobody.
    manager.SafeDestroyWindow(panel);
    g_journal.clear();
    manager.DispatchMessages();
    EXPECT_EQ(g_journal, "heard(orphan) backdrop:msg(orphan) screen:msg(orphan) ");

    manager.PostMessage(new TMessage(TMessage::kQuitNow, "quit"));
    manager.PostMessage(new TMessage(TMessage::kButtonPress, "after"));
    g_journal.clear();
    manager.DispatchMessages();
    // The quit message goes to the host as an exit with code 0 and reaches no listener or window.
    // The dispatch does not stop there: the message behind it is still delivered.
    EXPECT_EQ(g_journal, "exit(0) heard(after) backdrop:msg(after) screen:msg(after) ");
}

TEST_F(WindowManagerTest, AModalRootOffersAMessageToItsFocusChildBeforeTheScript)
{
    LogCapture log;
    // The screen is on top and holds the focus, so the focus moves to the backdrop at once. That
    // gives the first entry of the journal below.
    screen->SetDefaultFocus(backdrop);
    manager.PostMessage(new TMessage(TMessage::kButtonPress, "one", button));
    manager.DispatchMessages();
    // The backdrop is not among the button's parents. It is offered the message only as the
    // screen's focus child, after the climb has ended at the screen.
    EXPECT_EQ(g_journal,
              "backdrop:focus(screen) button:msg(one) panel:msg(one) screen:msg(one) backdrop:msg(one) ");
    EXPECT_TRUE(log.Contains("TWindowManager::OnScriptMessage dumps message["));
    EXPECT_TRUE(log.Contains("] command[(nil)] without processing [no script]")) << log.Text();
}

TEST_F(WindowManagerTest, ModalWindowsCloseByMessageOpenAddressesAndAnnounceTheirEnd)
{
    auto* first = new ProbeModal("first", {0, 0, 10, 10});
    auto* second = new ProbeModal("second", {0, 0, 10, 10});
    manager.PushModal(first);
    manager.PushModal(second);
    manager.AddMessageListener(new JournalListener(true));
    // Copied now, because the last case deletes both windows while the messages that announce
    // their end are still to be compared with these texts.
    const TString firstId = first->GetIdText();
    const TString secondId = second->GetIdText();
    struct Case
    {
        const char* name;
        int type;
        TString messageName;
        bool handled;
        const char* journal;
    };
    // An address counts as handled even if nothing is opened, be it empty or outside a press. The
    // closing case has to stay last: it deletes the window on which the other cases call
    // OnMessage. Naming the first window there pops the second one too, as it lies above.
    const Case cases[] = {
        {"close without a name", TMessage::kCloseWindow, "", false, ""},
        {"empty address", TMessage::kGeneric, "http=", true, ""},
        {"address outside a press", TMessage::kButtonPress, "http=example.org/a", true, ""},
        {"other", TMessage::kButtonPress, "press", false, ""},
        {"close by id text", TMessage::kCloseWindow, firstId, true,
         "first:focus(second) screen:focus(first) ~second ~first "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TMessage message(c.type, c.messageName);
        g_journal.clear();
        // The qualified call goes past the probe's override, which would only write an entry, to
        // the handling in TModalWindow itself.
        EXPECT_EQ(second->TModalWindow::OnMessage(&message), c.handled);
        // Deletes the popped windows here, so their entries fall into the journal of this case.
        manager.ProcessDeferredDestroy();
        EXPECT_EQ(g_journal, c.journal);
    }
    EXPECT_EQ(manager.GetTopModal(), screen);
    g_journal.clear();
    // The announcements were queued by the pops and are delivered only now, after both windows are
    // gone.
    manager.DispatchMessages();
    // Popped top first, each announces its end with its id text.
    EXPECT_EQ(g_journal, std::string("heard(") + secondId.c_str() + ") heard(" + firstId.c_str() + ") ");
}

TEST_F(WindowManagerTest, AWebAddressOpensOnlyInAnswerToThePlayersPressAndOncePerPress)
{
    LogCapture log;
    // Never pushed, so no event reaches it; it gets only the messages handed to it below.
    TModalWindow dialog;
    // Messages named "http=..." reach a dialog while the hook answers the event, as a button's do.
    const auto openAddresses = [&dialog](int count)
    {
        for (int i = 1; i <= count; ++i)
        {
            TMessage message(TMessage::kButtonPress, TString::Printf("http=example.org/%d", i));
            dialog.OnMessage(&message);
        }
    };
    // The hook handles each type used below, so no window sees the events and only the addresses
    // opened during the hook matter.
    JournalHook hook("hook", {TInputEvent::kLeftButtonDown, TInputEvent::kLeftButtonUp, TInputEvent::kOtherButton,
                              TInputEvent::kKeyDown, TInputEvent::kKeyUp, TInputEvent::kCharacter, TInputEvent::kMove});
    manager.AddEventHook(&hook);
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> events; // type and code; the addresses answer the last
        int addresses;
        const char* journal;
    };
    // In the case of the unused press, the press opens nothing, so its release may still open one
    // of two addresses. In the same way a character may use up what its key press left over. A
    // second key-down of code 5 without a release between is a repeat and opens nothing.
    const Case cases[] = {
        {"a move is no press", {{TInputEvent::kMove, 0}}, 3, ""},
        {"a click opens once", {{TInputEvent::kLeftButtonDown, 0}}, 3, "open(example.org/1) "},
        {"the release of a used press",
         {{TInputEvent::kLeftButtonDown, 0}, {TInputEvent::kLeftButtonUp, 0}},
         0,
         "open(example.org/1) "},
        {"the release of an unused press",
         {{TInputEvent::kLeftButtonDown, 0}, {TInputEvent::kLeftButtonUp, 0}},
         2,
         "open(example.org/1) "},
        {"a wheel turn is no press", {{TInputEvent::kOtherButton, TInputEvent::kWheelForward}}, 1, ""},
        {"a right click", {{TInputEvent::kOtherButton, TInputEvent::kRightDown}}, 2, "open(example.org/1) "},
        {"a key and its character",
         {{TInputEvent::kKeyDown, 0}, {TInputEvent::kCharacter, 'x'}},
         1,
         "open(example.org/1) "},
        {"a key up is no press", {{TInputEvent::kKeyUp, 0}}, 1, ""},
        {"a held key's repeat is no press", {{TInputEvent::kKeyDown, 5}, {TInputEvent::kKeyDown, 5}}, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_journal.clear();
        for (size_t i = 0; i < c.events.size(); ++i)
        {
            const bool last = i + 1 == c.events.size();
            // Captures locals of this pass by reference, which holds because the action runs
            // inside the Send below. It is cleared after the events for the same reason.
            hook.action = [&]
            {
                // The release case: the press before it opened one address already.
                if (!last && c.addresses == 0)
                    openAddresses(1);
                else if (last)
                    openAddresses(c.addresses);
            };
            Send(c.events[i].first, 0, 0, c.events[i].second);
        }
        hook.action = nullptr;
        std::string opened;
        // Picks out the "open(...) " entries, as the journal also holds those of the hook. An
        // entry runs up to and including its space, so an address must not contain one.
        for (size_t at = g_journal.find("open("); at != std::string::npos; at = g_journal.find("open(", at + 1))
            opened += g_journal.substr(at, g_journal.find(' ', at) - at + 1);
        EXPECT_EQ(opened, c.journal);
    }
    // Outside any input, as a script posts at any time: dropped, and only the first is logged.
    g_journal.clear();
    openAddresses(50);
    EXPECT_EQ(g_journal.find("open("), std::string::npos);
    // The capture runs from the start of the test, so one line is expected for all the dropped
    // addresses together, those of the cases above included.
    const std::string text = log.Text();
    const char* const dropped = "Not done: opening the web address";
    EXPECT_NE(text.find(dropped), std::string::npos) << text;
    EXPECT_EQ(text.find(dropped, text.find(dropped) + 1), std::string::npos) << text;
    // The hook is a local, while the manager lives on in the fixture, so it has to be taken out
    // before the body ends.
    manager.RemoveEventHook(&hook);
}

// A message posted in answer to a press (a button's, then taken by a script that waits for it)
// may act when it is delivered later, once for the press; one posted outside any press may not.
TEST_F(WindowManagerTest, AMessagePostedInAnswerToAPressCarriesItsOneAct)
{
    // Opens two addresses for each message it hears.
    class OpeningListener : public TWindowManager::TMessageListener
    {
    public:
        explicit OpeningListener(TWindowManager& manager) : m_manager(manager) {}
        bool OnMessage(TMessage* message) override
        {
            // The address names the message and the attempt, so the journal shows which of them
            // got through.
            for (int i = 1; i <= 2; ++i)
                m_manager.OpenUrl(TString::Printf("example.org/%s/%d", message->GetName().c_str(), i));
            return true;
        }

    private:
        TWindowManager& m_manager;
    };
    manager.AddMessageListener(new OpeningListener(manager));
    // The hook takes the click, so its message waits in the queue past the click's handling.
    JournalHook hook("hook", {TInputEvent::kLeftButtonDown, TInputEvent::kLeftButtonUp});
    manager.AddEventHook(&hook);
    hook.action = [&] { manager.PostMessage(new TMessage(TMessage::kButtonPress, "pressed")); };
    Send(TInputEvent::kLeftButtonDown);
    hook.action = nullptr;
    // Posted between two events, so it carries no act, although it is delivered in the same
    // dispatch as the other one.
    manager.PostMessage(new TMessage(TMessage::kButtonPress, "unpressed"));
    g_journal.clear();
    manager.DispatchMessages();
    std::string opened;
    for (size_t at = g_journal.find("open("); at != std::string::npos; at = g_journal.find("open(", at + 1))
        opened += g_journal.substr(at, g_journal.find(' ', at) - at + 1);
    // Of four attempts one succeeds: the second address of "pressed" finds the act used up, and
    // "unpressed" never had one.
    EXPECT_EQ(opened, "open(example.org/pressed/1) ");
    manager.RemoveEventHook(&hook);
}

TEST_F(WindowManagerTest, APressMovesTheFocusToTheFirstFocusableActiveWindowAndCountsAsHandled)
{
    auto* field = Add(panel, new ProbeWindow("field", {100, 20, 150, 50}));
    panel->SetFocusable();
    field->SetFocusable();
    g_journal.clear();

    // The button is not focusable: its parent takes the focus and the press ends there.
    Send(TInputEvent::kLeftButtonDown, 35, 35);
    // The button under the pointer is offered the press before the focus moves. The panel gets the
    // focus but no press of its own, and the windows beneath get nothing.
    EXPECT_EQ(g_journal, "button:down(5,5) panel:focus(screen) ");
    EXPECT_EQ(manager.GetFocus(), panel);

    // Already focused: the press falls through as usual.
    g_journal.clear();
    Send(TInputEvent::kLeftButtonDown, 35, 35);
    EXPECT_EQ(g_journal, "button:down(5,5) panel:down(25,25) backdrop:down(35,35) screen:down(35,35) ");

    g_journal.clear();
    Send(TInputEvent::kLeftButtonDown, 115, 35);
    // The field starts at (110,30) on the screen, which makes (115,35) its (5,5).
    EXPECT_EQ(g_journal, "field:down(5,5) field:focus(panel) ");
    EXPECT_EQ(manager.GetFocus(), field);

    // A disabled focusable window is passed over for its focusable parent.
    field->SetFlags(field->GetFlags() & ~TWindow::FlagEnabled);
    g_journal.clear();
    Send(TInputEvent::kLeftButtonDown, 115, 35);
    // With the field disabled, the panel is the first window to be offered the press, at (115 -
    // 10, 35 - 10), and it then takes the focus. The field had kept the focus until then, as the
    // entry shows.
    EXPECT_EQ(g_journal, "panel:down(105,25) panel:focus(field) ");
}

TEST_F(WindowManagerTest, AModalWindowFocusesItsDefaultChildAndTakesTheInputFromTheLayersBelow)
{
    manager.AddMessageListener(new SwallowListener);
    auto* dialog = new ProbeModal("dialog", {100, 100, 200, 200});
    auto* ok = Add(dialog, new ProbeWindow("ok", {10, 10, 50, 30}));
    // Set before the push, so the dialog can pass the focus on as soon as it receives it.
    dialog->SetDefaultFocus(ok);
    g_journal.clear();
    manager.PushModal(dialog);
    EXPECT_EQ(g_journal, "dialog:focus(screen) ok:focus(dialog) ");
    EXPECT_EQ(manager.GetFocus(), ok);
    EXPECT_EQ(dialog->GetParent(), screen);

    // The button of the screen lies outside the dialog but is not reached.
    g_journal.clear();
    Send(TInputEvent::kLeftButtonUp, 35, 35);
    // The top modal window gets the event even outside its own area: (35,35) less its corner
    // (100,100) is (-65,-65).
    EXPECT_EQ(g_journal, "dialog:up(-65,-65) ");
    g_journal.clear();
    Send(TInputEvent::kLeftButtonUp, 115, 115);
    EXPECT_EQ(g_journal, "ok:up(5,5) dialog:up(15,15) ");

    g_journal.clear();
    manager.PopModal();
    EXPECT_EQ(g_journal, "screen:focus(ok) ok:popped ");
    EXPECT_EQ(manager.GetTopModal(), screen);
    // The popped dialog can still be asked here, since its deletion waits for a later point.
    EXPECT_EQ(dialog->GetParent(), nullptr);
    Send(TInputEvent::kMove, 390, 290);
    // The journal was not cleared after the pop, so it shows the order: the next event first
    // deletes the dialog with its child and only then is routed.
    EXPECT_EQ(g_journal, "screen:focus(ok) ok:popped ~dialog ~ok screen:move(390,290) ");
}

TEST_F(WindowManagerTest, AModalPushedDuringAClickEndsTheRoutingAndTheTrackedWalk)
{
    auto* dialog = new ProbeModal("dialog", {0, 0, 400, 300});
    auto* tracked = Add(panel, new ProbeWindow("tracked", {100, 20, 150, 50}));
    auto* other = Add(panel, new ProbeWindow("other", {150, 20, 190, 50}));
    tracked->SetMouseTracking(true);
    other->SetMouseTracking(true);
    bool pushed = false;
    tracked->hook = [&]
    {
        // The push itself sends a leave to the tracked window, which runs this hook again. The
        // flag is set before the push, so the dialog is pushed once only.
        if (!std::exchange(pushed, true))
            manager.PushModal(dialog);
    };
    g_journal.clear();
    Send(TInputEvent::kLeftButtonDown, 115, 35);
    // The push tells the tracked windows that they lost the pointer. The press still falls
    // through from the tracked window, but then routing ends: "other" and the dialog get nothing.
    EXPECT_EQ(g_journal, "tracked:down(5,5) tracked:leave(0,0) other:leave(0,0) dialog:focus(screen) "
                         "panel:down(105,25) backdrop:down(115,35) screen:down(115,35) ");
    EXPECT_EQ(manager.GetTopModal(), dialog);
    g_journal.clear();
    Send(TInputEvent::kLeftButtonDown, 115, 35);
    EXPECT_EQ(g_journal, "dialog:down(115,35) ");
}

TEST_F(WindowManagerTest, AWindowDestroyedInItsOwnHandlerLivesUntilTheNextEvent)
{
    // Runs in the listener pass and again when the routing reaches the button. The second
    // SafeDestroyWindow gives a warning, and the window is still deleted only once.
    button->hook = [&]
    {
        panel->RemoveChild(button);
        manager.SafeDestroyWindow(button);
    };
    manager.SetFocus(button);
    manager.AddMouseListener(button);
    g_journal.clear();
    Send(TInputEvent::kLeftButtonUp, 35, 35);
    // The listener pass destroys it; it is still called by the routing, then falls to the panel.
    EXPECT_EQ(g_journal.find("~button"), std::string::npos);
    // Queued windows keep the focus; it is dropped when the window is deleted, at the start of the
    // next event.
    EXPECT_EQ(manager.GetFocus(), button);
    g_journal.clear();
    Send(TInputEvent::kMove, 350, 250);
    EXPECT_EQ(g_journal, "~button screen:move(350,250) ");
    EXPECT_EQ(manager.GetFocus(), nullptr);
    EXPECT_EQ(manager.GetMouseWindow(), screen);
}

TEST_F(WindowManagerTest, DestroyedWindowsLeaveFocusTrackingListenersAndDefaultFocus)
{
    screen->SetDefaultFocus(button);
    button->SetMouseTracking(true);
    manager.AddMouseListener(button);
    manager.SetFocus(button);
    // Only the panel is removed and queued. The button goes with it as its child, and the focus,
    // tracking, listener and default focus that point at the button must all be cleared on that
    // way.
    screen->RemoveChild(panel);
    manager.SafeDestroyWindow(panel);
    g_journal.clear();
    manager.ProcessDeferredDestroy();
    EXPECT_EQ(g_journal, "~panel ~button ");
    EXPECT_FALSE(screen->IsTracked(button));
    EXPECT_EQ(manager.GetFocus(), nullptr);
    EXPECT_EQ(screen->GetDefaultFocus(), nullptr);
    g_journal.clear();
    Send(TInputEvent::kMove, 35, 35);
    // With the panel gone, (35,35) meets the backdrop first. No entry of the button appears, so it
    // has left the mouse listeners as well.
    EXPECT_EQ(g_journal, "backdrop:move(35,35) screen:move(35,35) ");

    // A modal window deleted without a pop leaves the stack as well.
    auto* dialog = new ProbeModal("dialog", {0, 0, 10, 10});
    manager.PushModal(dialog);
    screen->RemoveChild(dialog);
    manager.SafeDestroyWindow(dialog);
    manager.ProcessDeferredDestroy();
    EXPECT_EQ(manager.GetTopModal(), screen);
}

TEST_F(WindowManagerTest, SafeDestroyTwiceWarnsOnceAndDeletesOnce)
{
    LogCapture log;
    panel->RemoveChild(button);
    manager.SafeDestroyWindow(button);
    EXPECT_FALSE(log.Contains("twice"));
    manager.SafeDestroyWindow(button);
    EXPECT_TRUE(log.Contains("Warning:: Calling SafeDestroyWindow twice on the same window["));
    manager.ProcessDeferredDestroy();
    // The first call has emptied the queue, so this one finds nothing. A window queued twice would
    // show up as a second "~button ".
    manager.ProcessDeferredDestroy();
    EXPECT_EQ(g_journal, "~button ");
}

TEST_F(WindowManagerTest, DestroyedWindowsAreDeletedAtEachSafePoint)
{
    // The shutdown stands last, because it also takes down the fixture's windows, which the other
    // two cases leave alone.
    const std::vector<std::pair<const char*, std::function<void()>>> safePoints = {
        {"input event", [&] { Send(TInputEvent::kActivation); }},
        {"end of update", [&] { manager.Update(0.0f); }},
        {"shutdown", [&] { manager.Shutdown(); }},
    };
    for (const auto& [name, run] : safePoints)
    {
        SCOPED_TRACE(name);
        auto* doomed = new ProbeWindow("doomed");
        manager.SafeDestroyWindow(doomed);
        g_journal.clear();
        run();
        // Searched for and not compared as a whole, since a shutdown writes entries for the other
        // windows too.
        EXPECT_NE(g_journal.find("~doomed "), std::string::npos) << g_journal;
    }
}

TEST_F(WindowManagerTest, UpdateRunsTheMainListThenOnlyTheTopModalWindowsList)
{
    auto* dialog = new ProbeModal("dialog", {0, 0, 100, 100});
    manager.PushModal(dialog);
    host.tasks.Add(new JournalTask("main"));
    screen->AddTask(new JournalTask("screen"));
    // Copied while the dialog exists; it is deleted in the first update and its message is checked
    // after the second.
    const std::string dialogId = dialog->GetIdText().c_str();
    // Pops the dialog while its own task list is running, so deleting it on the spot would destroy
    // the list in use.
    dialog->AddTask(new JournalTask("dialog", [&] { manager.PopModal(); }));
    g_journal.clear();
    EXPECT_TRUE(manager.Update(0.0f));
    // The dialog's task pops it; the deletion waits for the end of the update.
    EXPECT_EQ(g_journal, "main dialog screen:focus(dialog) ~dialog ");
    // Next update: the main list, the queued messages (the dialog's end), then the new top's list.
    g_journal.clear();
    manager.Update(0.0f);
    EXPECT_EQ(g_journal, "main screen:msg(" + dialogId + ") screen ");

    manager.SetHost(nullptr);
    g_journal.clear();
    // Without a host both passes answer false and run nothing, not even the screen's own task.
    EXPECT_FALSE(manager.Update(0.0f));
    EXPECT_FALSE(manager.Render());
    EXPECT_EQ(g_journal, "");
}

TEST_F(WindowManagerTest, TheDrawPassRunsBothListsOnlyWhileTheDeviceIsValid)
{
    host.tasks.Add(new JournalTask("main"));
    screen->AddTask(new JournalTask("screen"));
    manager.Render();
    // The fake host starts with an invalid device, so this first frame leaves both lists alone.
    EXPECT_EQ(g_journal, "");
    host.deviceValid = true;
    manager.Render();
    // The same lists as in an update and in the same order: the main one, then that of the top
    // modal window.
    EXPECT_EQ(g_journal, "main screen ");
    EXPECT_EQ(manager.GetFrameTime(), 1234u);
}

TEST_F(WindowManagerTest, PushingPausesTheClockBelowAndOnlyPopByNameRestartsIt)
{
    auto* first = new ProbeModal("first", {0, 0, 10, 10});
    manager.PushModal(first);
    EXPECT_TRUE(IsPaused(screen));
    EXPECT_FALSE(IsPaused(first));
    auto* second = new ProbeModal("second", {0, 0, 10, 10});
    manager.PushModal(second);
    EXPECT_TRUE(IsPaused(first));
    // A window already on the stack is not pushed again.
    manager.PushModal(first);
    manager.PushModal(nullptr);
    EXPECT_EQ(manager.GetModalCount(), 3);
    EXPECT_EQ(manager.GetTopModal(), second);

    manager.PopModal();
    EXPECT_EQ(manager.GetTopModal(), first);
    // A plain pop brings the window back to the top with its clock still stopped.
    EXPECT_TRUE(IsPaused(first));

    manager.DoPopModal("no such window");
    EXPECT_EQ(manager.GetTopModal(), first);
    // No window has that name, so nothing is popped, but the call still restarts the clock of the
    // window on top.
    EXPECT_FALSE(IsPaused(first));
}

TEST_F(WindowManagerTest, PopByNamePopsDownToTheNamedWindow)
{
    struct Case
    {
        const char* name;
        // A function and not a text, because an id text exists only once the case has created its
        // windows.
        std::function<TString(TModalWindow* a, TModalWindow* b, TModalWindow* c)> target;
        const char* top;
    };
    const Case cases[] = {
        {"top", [](auto*, auto*, auto* c) { return c->GetName(); }, "b"},
        {"third from the top", [](auto* a, auto*, auto*) { return a->GetName(); }, "screen"},
        {"by id text", [](auto*, auto* b, auto*) { return b->GetIdText(); }, "a"},
        {"unknown", [](auto*, auto*, auto*) { return TString("zz"); }, "c"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* a = new ProbeModal("a", {0, 0, 10, 10});
        auto* b = new ProbeModal("b", {0, 0, 10, 10});
        // Named d in the code because c is the current case; the window itself is called "c".
        auto* d = new ProbeModal("c", {0, 0, 10, 10});
        manager.PushModal(a);
        manager.PushModal(b);
        manager.PushModal(d);
        manager.DoPopModal(c.target(a, b, d));
        EXPECT_EQ(Name(manager.GetTopModal()), c.top);
        // Clears the stack for the next case by popping down to "a". Where the case has popped "a"
        // already, the name is not found and nothing is popped.
        manager.DoPopModal("a");
        EXPECT_EQ(manager.GetTopModal(), screen);
    }
}

TEST_F(WindowManagerTest, ShutdownPopsFromTheTopAndDeletesOverlaysLast)
{
    manager.PushModal(new ProbeModal("dialog", {0, 0, 10, 10}));
    manager.AddOverlayWindow(new ProbeWindow("overlay"));
    manager.AddMessageListener(new JournalListener(true));
    g_journal.clear();
    manager.Shutdown();
    // The listener goes first. The dialog's pop hands the focus to the screen, and the screen's
    // pop then tells its descendants, the button before its panel. Deletion follows in the order
    // of the pops, parents ahead of their children, with the overlay at the end.
    EXPECT_EQ(g_journal, "~listener screen:focus(dialog) button:popped panel:popped backdrop:popped ~dialog "
                         "~screen ~panel ~button ~backdrop ~overlay ");
    EXPECT_EQ(manager.GetTopModal(), nullptr);
    EXPECT_EQ(manager.GetFocus(), nullptr);
    g_journal.clear();
    // The manager still accepts events after a shutdown; with no window left they lead nowhere.
    Send(TInputEvent::kMove, 1, 1);
    EXPECT_EQ(g_journal, "");
}

TEST_F(WindowManagerTest, EventHooksSeeEachEventBeforeTheWindowsAndAHandlingHookStopsIt)
{
    manager.AddMessageListener(new SwallowListener);
    JournalHook spy("spy");
    JournalHook clicks("clicks", {TInputEvent::kLeftButtonUp});
    manager.AddEventHook(&spy);
    manager.AddEventHook(&clicks);
    // A null hook is ignored: the events below show entries for the two real hooks only.
    manager.AddEventHook(nullptr);

    Send(TInputEvent::kLeftButtonUp, 35, 35);
    // The second hook handles the release, so no window is offered it. The first one has already
    // seen it, as hooks run in the order they were added.
    EXPECT_EQ(g_journal, "spy:hook(3) clicks:hook(3) ");
    g_journal.clear();
    Send(TInputEvent::kMove, 250, 150);
    EXPECT_EQ(g_journal, "spy:hook(4) clicks:hook(4) backdrop:move(250,150) screen:move(250,150) ");

    // A hook removed by an earlier one during the same event is not offered it.
    spy.action = [&] { EXPECT_TRUE(manager.RemoveEventHook(&clicks)); };
    g_journal.clear();
    Send(TInputEvent::kLeftButtonUp, 35, 35);
    EXPECT_EQ(g_journal, "spy:hook(3) button:up(5,5) panel:up(25,25) backdrop:up(35,35) screen:up(35,35) ");
    spy.action = nullptr;
    // The answer tells whether the hook was registered: false here, since the action above has
    // already removed it.
    EXPECT_FALSE(manager.RemoveEventHook(&clicks));
    EXPECT_TRUE(manager.RemoveEventHook(&spy));
    g_journal.clear();
    Send(TInputEvent::kMove, 250, 150);
    EXPECT_EQ(g_journal, "backdrop:move(250,150) screen:move(250,150) ");

    // Shutdown lets go of the hooks.
    manager.AddEventHook(&spy);
    // Needed for the test as well, because the hook is a local that ends before the fixture's
    // manager does.
    manager.Shutdown();
    g_journal.clear();
    Send(TInputEvent::kMove, 1, 1);
    EXPECT_EQ(g_journal, "");
}

TEST_F(WindowManagerTest, AKeptWindowWaitsInTheQueueUntilReleasedAndIsForgottenWhenDeleted)
{
    panel->RemoveChild(button);
    manager.SafeDestroyWindow(button);
    manager.AddKeepAlive(button);
    // This call, the event and the update are each a point at which a queued window is normally
    // deleted; the kept one has to survive all three.
    manager.ProcessDeferredDestroy();
    Send(TInputEvent::kActivation);
    manager.Update(0.0f);
    EXPECT_EQ(g_journal.find("~button"), std::string::npos) << g_journal;
    EXPECT_EQ(button->GetName(), "button");

    g_journal.clear();
    manager.RemoveKeepAlive(button);
    // The window never left the queue, so releasing it is enough and it needs no second
    // SafeDestroyWindow. The repeated call shows that it is deleted once.
    manager.ProcessDeferredDestroy();
    manager.ProcessDeferredDestroy();
    EXPECT_EQ(g_journal, "~button ");

    // A kept window deleted outright leaves the set and the queue: nothing is deleted twice.
    screen->RemoveChild(panel);
    // Kept before it is queued this time, the reverse of the order used for the button.
    manager.AddKeepAlive(panel);
    manager.SafeDestroyWindow(panel);
    // Deletes a window that is both kept and queued, so its destruction has to take it out of
    // both. A pointer left in the queue would be deleted again by the call below.
    delete panel;
    EXPECT_FALSE(manager.IsKeptAlive(panel));
    g_journal.clear();
    manager.ProcessDeferredDestroy();
    EXPECT_EQ(g_journal, "");

    // Shutdown deletes a window that is still kept.
    auto* kept = new ProbeWindow("kept");
    manager.AddKeepAlive(kept);
    manager.SafeDestroyWindow(kept);
    manager.Shutdown();
    EXPECT_NE(g_journal.find("~kept "), std::string::npos) << g_journal;
}

// Uses no fixture, because the manager in WindowManagerTest would already be the instance before
// the first check.
TEST(WindowManagerInstanceTest, TheLivingManagerIsTheInstance)
{
    EXPECT_EQ(TWindowManager::Instance(), nullptr);
    {
        TWindowManager manager;
        EXPECT_EQ(TWindowManager::Instance(), &manager);
    }
    // The manager takes itself out when it is destroyed, so a later caller gets null and not a
    // pointer to a dead object.
    EXPECT_EQ(TWindowManager::Instance(), nullptr);
}

} // namespace
} // namespace HV50
