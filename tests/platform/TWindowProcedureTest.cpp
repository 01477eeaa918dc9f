/*
 * Feeds Win32-style messages to the window procedure and checks which engine events reach its
 * host. A recording host stands in for the platform: its fields set the conditions a test needs,
 * and its lists and counters show what the procedure did. Events take one of two paths: input is
 * mostly dispatched at once, while events such as the full-screen change and the script tick wait
 * in a queue until DrainEventQueue. The keyboard state and the message queue are process-wide, so
 * the fixture clears both before each test.
 */
#include "platform/TWindowProcedure.h"

#include "compat/KeyboardState.h"
#include "compat/MessageQueue.h"
#include "platform/TWindowHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace HV50
{
namespace
{

// A host without a window or device. It answers queries from plain fields and logs the calls that
// tests count or compare, so a test can change a condition between two messages.
class RecordingHost : public TWindowHost
{
public:
    bool IsPlatformReady() override { return ready; }
    bool DispatchInputEvent(const TInputEvent& event) override
    {
        dispatched.push_back(event);
        // The event is logged even when it is refused, so a test can tell a refused event from one
        // that was never sent.
        return accept;
    }
    void GetCursorPosition(int& x, int& y) override { x = pointerX, y = pointerY; }
    int GetViewMode() override { return viewMode; }
    void GetViewCentre(int& x, int& y) override { x = 512, y = 384; }
    void MoveCursorToCentre() override { ++centred; }
    void SetActive(bool active) override { activations.push_back(active); }
    void OnQuitRequest() override { ++quitRequests; }
    void ShowDeviceCursor() override { ++cursorShows; }
    bool IsFullScreen() override { return fullScreen; }
    // Stores the new mode and then reports success through the comma operator, so later
    // IsFullScreen calls see the change.
    bool SetFullScreen(bool on) override { return fullScreen = on, true; }
    bool FitsWindowed() override { return fits; }
    void ToggleDebugInfo() override { ++debugToggles; }
    bool IsMovieInput() override { return movieInput; }
    bool IsHosted() override { return hosted; }
    bool HasHostSwitch() override { return hostSwitch; }
    bool SetWindowMessage(int value) override
    {
        windowMessages.push_back(value);
        return hasGameState;
    }
    void SetCapture() override { ++captures; }
    void ReleaseCapture() override { ++releases; }
    void TrackMouseEvent(UINT flags) override { tracked.push_back(flags); }

    bool ready = true;
    bool accept = true;
    int pointerX = 100;
    int pointerY = 50;
    int viewMode = 0;
    bool fullScreen = false;
    bool fits = true;
    bool movieInput = false;
    bool hosted = false;
    bool hostSwitch = false;
    bool hasGameState = true;
    std::vector<TInputEvent> dispatched;
    std::vector<bool> activations;
    std::vector<int> windowMessages;
    std::vector<UINT> tracked;
    int centred = 0;
    int quitRequests = 0;
    int cursorShows = 0;
    int debugToggles = 0;
    int captures = 0;
    int releases = 0;
};

class TWindowProcedureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keys held or messages posted by an earlier test would otherwise change modifiers or
        // appear as a quit message here.
        KeyboardState::Instance().Clear();
        MessageQueue::Instance().Clear();
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        // Starts as false for every message, so lastHandled tells what this one message did and
        // keeps nothing from the one before.
        bool handled = false;
        const LRESULT result = procedure.HandleWindowMessage(message, wParam, lParam, handled);
        lastHandled = handled;
        return result;
    }

    RecordingHost host;
    // Must stay below host: members are built in declaration order, and the procedure is
    // constructed from the host.
    TWindowProcedure procedure{host};
    bool lastHandled = false;
};

// One key message with the event expected from it. Shift and Control are set in the keyboard
// state, whereas Alt and the extended flag travel in lParam.
struct KeyCase
{
    const char* name;
    UINT message;
    int virtualKey;
    LPARAM lParam;
    bool shift;
    bool control;
    int type;      // 0: no event
    int code;
    int modifiers;
};

TEST_F(TWindowProcedureTest, KeysBecomeEngineKeyEvents)
{
    // A release message carries both bits: the key was down before, and it is now going up.
    const LPARAM up = kKeyWasDownBit | kKeyReleasedBit;
    // Type 7 is a press and 8 a release. Modifiers add up as Shift 1, Control 2, Alt 4 and
    // extended 8, so Ctrl+Alt+Up gives 2 + 4 + 8 = 14. A press of Insert yields an event only with
    // Shift and without Control, though its release is reported with neither held. F13 has no code
    // of its own but still sends an event with code 0. The releases of Alt+Enter and Alt+F1 send
    // nothing, as their presses are commands to the window.
    const KeyCase cases[] = {
        {"F5", WM_KEYDOWN, 0x74, 0, false, false, 7, -96, 0},
        {"F12", WM_KEYDOWN, 0x7B, 0, false, false, 7, -89, 0},
        {"F13", WM_KEYDOWN, VK_F13, 0, false, false, 7, 0, 0},
        {"pad Enter", WM_KEYDOWN, VK_RETURN, kKeyExtendedBit, false, false, 7, 13, 8},
        {"Enter", WM_KEYDOWN, VK_RETURN, 0, false, false, 7, 13, 0},
        {"Home", WM_KEYDOWN, VK_HOME, kKeyExtendedBit, false, false, 7, 36, 8},
        {"End", WM_KEYUP, VK_END, kKeyExtendedBit | up, false, false, 8, 35, 8},
        {"Insert", WM_KEYDOWN, VK_INSERT, kKeyExtendedBit, false, false, 0, 0, 0},
        {"Ctrl+Insert", WM_KEYDOWN, VK_INSERT, kKeyExtendedBit, false, true, 0, 0, 0},
        {"Ctrl+Shift+Insert", WM_KEYDOWN, VK_INSERT, kKeyExtendedBit, true, true, 0, 0, 0},
        {"Shift+Insert", WM_KEYDOWN, VK_INSERT, kKeyExtendedBit, true, false, 7, -124, 9},
        {"Insert up", WM_KEYUP, VK_INSERT, kKeyExtendedBit | up, false, false, 8, -124, 8},
        {"Ctrl+Shift+A", WM_KEYDOWN, 'A', 0, true, true, 7, 'A', 3},
        {"pad 7", WM_KEYDOWN, VK_NUMPAD0 + 7, 0, false, false, 7, '7', 0},
        {"pad separator", WM_KEYDOWN, VK_SEPARATOR, 0, false, false, 7, 10, 0},
        {"apostrophe", WM_KEYDOWN, VK_OEM_7, 0, false, false, 7, '\'', 0},
        {"Delete", WM_KEYDOWN, VK_DELETE, kKeyExtendedBit, false, false, 7, -1, 8},
        {"Alt+X", WM_SYSKEYDOWN, 'X', kKeyAltDownBit, false, false, 7, 'X', 4},
        {"Ctrl+Alt+Up", WM_SYSKEYDOWN, VK_UP, kKeyAltDownBit | kKeyExtendedBit, false, true, 7, -128, 14},
        {"F10 without Alt", WM_SYSKEYDOWN, VK_F10, 0, false, false, 7, -91, 0},
        {"Alt up", WM_SYSKEYUP, VK_MENU, up, false, false, 8, -119, 0},
        {"Alt+X up", WM_SYSKEYUP, 'X', kKeyAltDownBit | up, false, false, 8, 'X', 4},
        {"Alt+Enter up", WM_SYSKEYUP, VK_RETURN, kKeyAltDownBit | up, false, false, 0, 0, 0},
        {"Alt+F1 up", WM_SYSKEYUP, VK_F1, kKeyAltDownBit | up, false, false, 0, 0, 0},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        host.dispatched.clear();
        // Both keys are written in every round, pressed or not, so that no modifier leaks from the
        // case before.
        KeyboardState::Instance().SetDown(VK_SHIFT, c.shift);
        KeyboardState::Instance().SetDown(VK_CONTROL, c.control);
        Send(c.message, static_cast<WPARAM>(c.virtualKey), c.lParam);
        if (c.type == 0)
        {
            EXPECT_TRUE(host.dispatched.empty());
            continue;
        }
        // Stops the test when the count is wrong, since the next line indexes the list.
        ASSERT_EQ(host.dispatched.size(), 1u);
        const TInputEvent& event = host.dispatched[0];
        EXPECT_EQ(event.type, c.type);
        EXPECT_EQ(event.code, c.code);
        EXPECT_EQ(event.modifiers, c.modifiers);
        EXPECT_EQ(event.x, 100);
        EXPECT_EQ(event.y, 50);
    }
    // Key events go straight to the host; none of the cases may leave one waiting in the queue.
    EXPECT_EQ(procedure.QueuedEventCount(), 0u);
}

TEST_F(TWindowProcedureTest, CharactersPairSurrogatesAndDropUnpairedLowOnes)
{
    Send(WM_CHAR, 'a');
    // 0xD83D contributes 0x3D << 10 = 0xF400 and 0xDE00 contributes 0x200; with the base 0x10000
    // the pair makes 0x1F600.
    Send(WM_CHAR, 0xD83D);
    EXPECT_EQ(host.dispatched.size(), 1u) << "a high surrogate waits for its partner";
    Send(WM_CHAR, 0xDE00);
    // The pair before is complete, so this low half has no partner and is dropped without an
    // event.
    Send(WM_CHAR, 0xDC01); // unpaired
    Send(WM_CHAR, 0xE9, kKeyExtendedBit);
    ASSERT_EQ(host.dispatched.size(), 3u);
    EXPECT_EQ(host.dispatched[0].code, 'a');
    EXPECT_EQ(host.dispatched[1].type, TInputEvent::kCharacter);
    EXPECT_EQ(host.dispatched[1].code, 0x1F600);
    EXPECT_EQ(host.dispatched[2].code, 0xE9);
    EXPECT_EQ(host.dispatched[2].modifiers, TInputEvent::kExtended);
}

TEST_F(TWindowProcedureTest, AltEnterTogglesFullScreenUnlessHostedWithoutTheHostSwitch)
{
    struct
    {
        bool hosted;
        bool hostSwitch;
        bool toggles;
    } const cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "hosted " << c.hosted << " switch " << c.hostSwitch);
        // A new host and procedure for each case, so that full screen starts off and the queue
        // starts empty.
        RecordingHost fresh;
        fresh.hosted = c.hosted;
        fresh.hostSwitch = c.hostSwitch;
        TWindowProcedure windowProcedure(fresh);
        bool handled = false;
        windowProcedure.HandleWindowMessage(WM_SYSKEYDOWN, VK_RETURN, kKeyAltDownBit, handled);
        EXPECT_EQ(fresh.fullScreen, c.toggles);
        EXPECT_TRUE(fresh.dispatched.empty()) << "the toggle is queued, not dispatched";
        windowProcedure.DrainEventQueue();
        if (!c.toggles)
        {
            EXPECT_TRUE(fresh.dispatched.empty());
            continue;
        }
        ASSERT_EQ(fresh.dispatched.size(), 1u);
        EXPECT_EQ(fresh.dispatched[0].type, TInputEvent::kFullScreenToggled);
        EXPECT_EQ(fresh.dispatched[0].code, 1);
        // The event's code is the new mode: the first toggle sent 1, and this one goes back to a
        // window and sends 0.
        windowProcedure.HandleWindowMessage(WM_SYSKEYDOWN, VK_RETURN, kKeyAltDownBit, handled);
        windowProcedure.DrainEventQueue();
        EXPECT_EQ(fresh.dispatched.back().code, 0);
    }
}

TEST_F(TWindowProcedureTest, AltF1TogglesTheDebugOverlayOnly)
{
    // The press is used up by the overlay switch, so the game gets no key event for it.
    Send(WM_SYSKEYDOWN, VK_F1, kKeyAltDownBit);
    EXPECT_EQ(host.debugToggles, 1);
    EXPECT_TRUE(host.dispatched.empty());
}

TEST_F(TWindowProcedureTest, ButtonsAndWheel)
{
    // The left button has its own types, 1 for down and 3 for up, and a double click counts as
    // another press. The other buttons and the wheel share type 2 and differ by code, for example
    // 1 for right down and 0 for right up. The high word of wParam holds the X button's number or
    // the signed wheel delta: 0xFF88 is -120, a backward turn, which gives code 7.
    struct
    {
        UINT message;
        WPARAM wParam;
        int type;
        int code;
        int modifiers;
    } const cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 1, 0, 1},
        {WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL, 1, 0, 2},
        {WM_LBUTTONUP, 0, 3, 0, 0},
        {WM_RBUTTONDOWN, MK_RBUTTON, 2, 1, 0},
        {WM_RBUTTONUP, 0, 2, 0, 0},
        {WM_MBUTTONDOWN, MK_MBUTTON, 2, 3, 0},
        {WM_MBUTTONUP, 0, 2, 2, 0},
        {WM_XBUTTONDOWN, MK_XBUTTON1 | (XBUTTON1 << 16), 2, 4, 0},
        {WM_XBUTTONDOWN, MK_XBUTTON2 | (XBUTTON2 << 16), 2, 5, 0},
        {WM_MOUSEWHEEL, WPARAM{120} << 16, 2, 6, 0},
        {WM_MOUSEWHEEL, (WPARAM{0xFF88} << 16) | MK_CONTROL, 2, 7, 2},
        {WM_MOUSEWHEEL, 0, 2, 7, 0}, // a zero delta counts as backward
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.message << " " << c.wParam);
        host.dispatched.clear();
        Send(c.message, c.wParam, MakePointParam(7, 8));
        ASSERT_EQ(host.dispatched.size(), 1u);
        EXPECT_EQ(host.dispatched[0].type, c.type);
        EXPECT_EQ(host.dispatched[0].code, c.code);
        EXPECT_EQ(host.dispatched[0].modifiers, c.modifiers);
        EXPECT_EQ(host.dispatched[0].x, 100) << "the position is the pointer's, not the message's";
    }
    // The six button-down rows, double click included, capture the mouse; the three button-up rows
    // release it. Wheel messages do neither.
    EXPECT_EQ(host.captures, 6);
    EXPECT_EQ(host.releases, 3);
}

TEST_F(TWindowProcedureTest, MovieInputSwallowsClicksButNotMoves)
{
    host.movieInput = true;
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_MOUSEWHEEL, WM_XBUTTONDOWN})
        Send(message, MK_XBUTTON1);
    EXPECT_TRUE(host.dispatched.empty());
    // Swallowed clicks must not touch the capture either, or a press and its release could get out
    // of step.
    EXPECT_EQ(host.captures + host.releases, 0);
    Send(WM_MOUSEMOVE);
    ASSERT_EQ(host.dispatched.size(), 1u);
    EXPECT_EQ(host.dispatched[0].type, TInputEvent::kMove);
}

TEST_F(TWindowProcedureTest, MovesArmTrackingOnceAndHoverRearmsIt)
{
    Send(WM_MOUSEMOVE);
    Send(WM_MOUSEMOVE);
    // The first move asks for hover and leave in two separate requests; the second finds tracking
    // already armed and adds none.
    EXPECT_EQ(host.tracked, (std::vector<UINT>{TME_HOVER, TME_LEAVE}));
    Send(WM_MOUSEHOVER);
    Send(WM_MOUSELEAVE);
    Send(WM_MOUSEMOVE);
    // The hover message renews only the hover request. After the leave, tracking counts as
    // unarmed, so the next move requests both again.
    EXPECT_EQ(host.tracked, (std::vector<UINT>{TME_HOVER, TME_LEAVE, TME_HOVER, TME_HOVER, TME_LEAVE}));
    ASSERT_EQ(host.dispatched.size(), 5u);
    EXPECT_EQ(host.dispatched[2].type, TInputEvent::kHover);
    EXPECT_EQ(host.dispatched[3].type, TInputEvent::kLeave);
    EXPECT_EQ(host.dispatched[3].x, 100);
}

TEST_F(TWindowProcedureTest, RelativeMouseModeReportsMovementFromTheCentre)
{
    host.viewMode = 1;
    // Exactly the centre that GetViewCentre returns, so the offset is zero in both directions.
    host.pointerX = 512;
    host.pointerY = 384;
    Send(WM_MOUSEMOVE);
    EXPECT_TRUE(host.dispatched.empty()) << "a move onto the centre is no movement";
    EXPECT_EQ(host.centred, 0);
    host.pointerX = 520;
    host.pointerY = 380;
    Send(WM_MOUSEMOVE);
    ASSERT_EQ(host.dispatched.size(), 1u);
    // The offset from the centre is 520 - 512 = 8 and 380 - 384 = -4. The cursor is then put back,
    // so that the next move is measured from the centre again.
    EXPECT_EQ(host.dispatched[0].x, 8);
    EXPECT_EQ(host.dispatched[0].y, -4);
    EXPECT_EQ(host.centred, 1);

    Send(WM_MOUSELEAVE);
    EXPECT_EQ(host.centred, 2);
    EXPECT_EQ(host.dispatched.size(), 1u) << "the leave is queued in this mode";
    procedure.DrainEventQueue();
    ASSERT_EQ(host.dispatched.size(), 2u);
    EXPECT_EQ(host.dispatched[1].type, TInputEvent::kLeave);
    // The fake host only counts the recentring and leaves its pointer at (520, 380). The zeros
    // therefore do not come from a pointer reading; the leave event carries no movement in this
    // mode.
    EXPECT_EQ(host.dispatched[1].x, 0);
    EXPECT_EQ(host.dispatched[1].y, 0);
}

TEST_F(TWindowProcedureTest, CloseQueuesAScriptTickAndKeepsTheWindow)
{
    // Default handling of WM_CLOSE destroys the window. Reporting the message as handled prevents
    // that and leaves the decision to quit to the game.
    EXPECT_EQ(Send(WM_CLOSE), 0);
    EXPECT_TRUE(lastHandled);
    EXPECT_EQ(host.quitRequests, 1);
    EXPECT_TRUE(host.dispatched.empty());
    EXPECT_EQ(procedure.QueuedEventCount(), 1u);
    procedure.DrainEventQueue();
    ASSERT_EQ(host.dispatched.size(), 1u);
    EXPECT_EQ(host.dispatched[0].type, TInputEvent::kScriptTick);
    EXPECT_EQ(procedure.QueuedEventCount(), 0u);
    EXPECT_FALSE(MessageQueue::Instance().Take()) << "no quit message";
}

TEST_F(TWindowProcedureTest, RefusedImmediateEventEndsTheProgramButARefusedQueuedOneDoesNot)
{
    // Every event is now refused. The queued script tick from WM_CLOSE is refused without effect,
    // while the refused key press, sent at once, posts WM_QUIT with exit code 0.
    host.accept = false;
    Send(WM_CLOSE);
    procedure.DrainEventQueue();
    EXPECT_FALSE(MessageQueue::Instance().Take());
    Send(WM_KEYDOWN, 'A');
    std::optional<WinMessage> quit = MessageQueue::Instance().Take();
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->message, WM_QUIT);
    EXPECT_EQ(quit->wParam, 0u);
}

TEST_F(TWindowProcedureTest, WindowMessagesActivationAndCursor)
{
    Send(WM_ACTIVATE, WA_CLICKACTIVE);
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_EQ(host.activations, (std::vector<bool>{true, false}));

    // The low word of lParam is the hit-test area. Only the client area shows the device cursor
    // and returns 1; elsewhere the message stays unhandled, so the default cursor applies.
    EXPECT_EQ(Send(WM_SETCURSOR, 0, MakePointParam(HTCLIENT, WM_MOUSEMOVE)), 1);
    EXPECT_TRUE(lastHandled);
    Send(WM_SETCURSOR, 0, MakePointParam(2, WM_MOUSEMOVE));
    EXPECT_FALSE(lastHandled);
    EXPECT_EQ(host.cursorShows, 1);

    // The value in wParam goes to SetWindowMessage, whose result decides whether the message
    // counts as handled. Without a game state it is still passed on, but reported as unhandled.
    Send(WM_USER, 1234);
    EXPECT_TRUE(lastHandled);
    host.hasGameState = false;
    Send(WM_USER, 5);
    EXPECT_FALSE(lastHandled);
    EXPECT_EQ(host.windowMessages, (std::vector<int>{1234, 5}));
    Send(WM_USER + 100);
    EXPECT_TRUE(lastHandled);

    // When the window no longer fits the changed display, the procedure switches to full screen by
    // itself.
    host.fits = false;
    Send(WM_DISPLAYCHANGE);
    EXPECT_TRUE(host.fullScreen);
}

TEST_F(TWindowProcedureTest, NothingHappensBeforeThePlatformExists)
{
    // Messages can arrive while the platform is still being built. They must neither reach the
    // host as events nor wait in the queue for later.
    host.ready = false;
    Send(WM_CLOSE);
    EXPECT_FALSE(lastHandled);
    Send(WM_KEYDOWN, 'A');
    Send(WM_ACTIVATE, WA_ACTIVE);
    EXPECT_TRUE(host.dispatched.empty());
    EXPECT_TRUE(host.activations.empty());
    EXPECT_EQ(procedure.QueuedEventCount(), 0u);
}

} // namespace
} // namespace HV50
