/*
 * Turns window messages into input events and hands them to the host. HandleWindowMessage picks
 * the handler, the handler works out type, code and modifiers, and MakeInputEvent fills in the
 * pointer position and keyboard state where asked, then dispatches or queues the event. Queued
 * events wait until the owner calls DrainEventQueue. Between messages the object keeps that queue,
 * the first half of a surrogate pair, and two flags that tell whether hover and leave tracking are
 * currently requested.
 */
#include "platform/TWindowProcedure.h"

#include "compat/KeyboardState.h"
#include "compat/MessageQueue.h"
#include "platform/TKeyCodes.h"
#include "platform/TWindowHost.h"

namespace HV50
{

namespace
{

// Control 2 and shift 1 as held now, plus the extended-key bit of a key message.
int KeyModifiers(LPARAM lParam)
{
    int modifiers = 0;
    // GetKeyState reports "held down" in the high bit; the low bit is the toggle state and must
    // not count.
    if (GetKeyState(VK_CONTROL) & 0x8000)
        modifiers |= TInputEvent::kControl;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        modifiers |= TInputEvent::kShift;
    if (lParam & kKeyExtendedBit)
        modifiers |= TInputEvent::kExtended;
    return modifiers;
}

// Mouse messages carry control and shift in wParam, so the result is the state at the time of the
// message, not a fresh keyboard reading.
int MouseModifiers(WPARAM wParam)
{
    int modifiers = 0;
    if (wParam & MK_CONTROL)
        modifiers |= TInputEvent::kControl;
    if (wParam & MK_SHIFT)
        modifiers |= TInputEvent::kShift;
    return modifiers;
}

} // namespace

TWindowProcedure::TWindowProcedure(TWindowHost& host)
    : m_host(host)
{
}

void TWindowProcedure::QueueEvent(const TInputEvent& event)
{
    m_queue.push_back(event);
}

void TWindowProcedure::DrainEventQueue()
{
    while (!m_queue.empty())
    {
        // Handlers may queue more events; take the front out before dispatching it.
        const TInputEvent event = m_queue.front();
        m_queue.pop_front();
        // The answer is ignored: unlike an immediate event, a refused queued one does not end the
        // program. Events queued by the handler go out in this same drain.
        m_host.DispatchInputEvent(event);
    }
}

void TWindowProcedure::MakeInputEvent(int type, int code, int modifiers, int x, int y, bool queued)
{
    TInputEvent event;
    event.type = type;
    event.code = code;
    event.x = x;
    event.y = y;
    // Both coordinates must hold the marker; if just one does, the pair is taken literally.
    if (x == kCurrentPosition && y == kCurrentPosition)
        m_host.GetCursorPosition(event.x, event.y);
    // The 0 leaves the extended-key bit clear, so -1 yields control and shift alone.
    event.modifiers = modifiers == -1 ? KeyModifiers(0) : modifiers;
    // Position and modifiers are settled by now, so a queued event keeps those of the moment it
    // was made, not of the drain.
    if (queued)
        QueueEvent(event);
    else if (!m_host.DispatchInputEvent(event))
        PostQuitMessage(0);
}

void TWindowProcedure::MakeKeyEvent(int virtualKey, bool down, int modifiers, bool queued)
{
    MakeInputEvent(down ? TInputEvent::kKeyDown : TInputEvent::kKeyUp, TranslateVirtualKey(virtualKey), modifiers,
                   kCurrentPosition, kCurrentPosition, queued);
}

LRESULT TWindowProcedure::HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = false;
    if (!m_host.IsPlatformReady())
        return 0;

    switch (message)
    {
    case WM_ACTIVATE:
        // The high word holds the minimised state, so the low word must be compared by itself.
        m_host.SetActive(LowWord(wParam) == WA_ACTIVE || LowWord(wParam) == WA_CLICKACTIVE);
        return 0;
    case WM_CLOSE:
        // The window stays: the game decides when to exit.
        m_host.OnQuitRequest();
        // Being queued, this tick cannot post the quit message even if the game refuses it.
        MakeInputEvent(TInputEvent::kScriptTick, 0, 0, kCurrentPosition, kCurrentPosition, true);
        handled = true;
        return 0;
    case WM_SETCURSOR:
        // Over borders and caption the message stays unhandled, so the system can show its own
        // sizing and arrow cursors there.
        if (LowWord(static_cast<std::uintptr_t>(lParam)) != HTCLIENT)
            return 0;
        m_host.ShowDeviceCursor();
        handled = true;
        return 1;
    case WM_DISPLAYCHANGE:
        // A windowed game that no longer fits the changed display goes full screen.
        if (!m_host.IsFullScreen() && !m_host.FitsWindowed())
            m_host.SetFullScreen(true);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return OnKeyDown(wParam, lParam);
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return OnKeyUp(wParam, lParam);
    case WM_CHAR:
        OnCharacter(wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
        if (!m_host.IsMovieInput())
            OnButton(message, wParam);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove();
        return 0;
    case WM_MOUSEHOVER:
        // A hover request is used up when its message arrives; asking again lets the next hover be
        // reported without a move in between.
        m_host.TrackMouseEvent(TME_HOVER);
        m_hoverArmed = true;
        MakeInputEvent(TInputEvent::kHover, 0, -1, kCurrentPosition, kCurrentPosition, false);
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_USER:
        if (m_host.SetWindowMessage(static_cast<int>(wParam)))
            handled = true;
        return 0;
    // Claimed with no further action, so the framework leaves them alone.
    case WM_USER + 2:
    case WM_USER + 100:
        handled = true;
        return 0;
    default:
        return 0;
    }
}

LRESULT TWindowProcedure::OnKeyDown(WPARAM virtualKey, LPARAM lParam)
{
    const int key = static_cast<int>(virtualKey);
    if (lParam & kKeyAltDownBit)
    {
        if (key == VK_RETURN)
        {
            // Inside a host window Alt+Enter does nothing, unless the host switch is given.
            if (m_host.IsHosted() && !m_host.HasHostSwitch())
                return 0;
            m_host.SetFullScreen(!m_host.IsFullScreen());
            // The state is read again after the switch, so the event reports the mode actually
            // reached, even if the change was refused.
            MakeInputEvent(TInputEvent::kFullScreenToggled, m_host.IsFullScreen() ? 1 : 0, 0, kCurrentPosition,
                           kCurrentPosition, true);
            return 0;
        }
        if (key == VK_F1)
        {
            m_host.ToggleDebugInfo();
            return 0;
        }
        // KeyModifiers does not look at Alt, so it is added here.
        MakeKeyEvent(key, true, TInputEvent::kAlt | KeyModifiers(lParam), false);
        return 0;
    }
    // The extended bit is masked out below because the separate Insert key sets it and the
    // keypad's does not. Shift+Insert passes from either key, while control+shift gives 3, not 1,
    // and is dropped.
    const int modifiers = KeyModifiers(lParam);
    // Shift+Insert is the paste key; Insert on its own or with other modifiers is dropped.
    if (key == VK_INSERT && (modifiers & ~TInputEvent::kExtended) != TInputEvent::kShift)
        return 0;
    MakeKeyEvent(key, true, modifiers, false);
    return 0;
}

LRESULT TWindowProcedure::OnKeyUp(WPARAM virtualKey, LPARAM lParam)
{
    const int key = static_cast<int>(virtualKey);
    if (lParam & kKeyAltDownBit)
    {
        // Their presses sent no key event, so their releases send none either.
        if (key == VK_RETURN || key == VK_F1)
            return 0;
        MakeKeyEvent(key, false, TInputEvent::kAlt | KeyModifiers(lParam), false);
        return 0;
    }
    MakeKeyEvent(key, false, KeyModifiers(lParam), false);
    return 0;
}

void TWindowProcedure::OnCharacter(WPARAM unit, LPARAM lParam)
{
    unsigned codePoint = static_cast<unsigned>(unit);
    // Characters beyond 0xFFFF arrive as two messages. The first half is stored and sends nothing
    // until the second comes.
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF)
    {
        m_highSurrogate = codePoint;
        return;
    }
    if (codePoint >= 0xDC00 && codePoint <= 0xDFFF)
    {
        // A second half with no first half before it is dropped.
        if (m_highSurrogate == 0)
            return;
        // For example 0xD83D then 0xDE00: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
        codePoint = 0x10000 + (m_highSurrogate - 0xD800) * 0x400 + (codePoint - 0xDC00);
        m_highSurrogate = 0;
    }
    MakeInputEvent(TInputEvent::kCharacter, static_cast<int>(codePoint), KeyModifiers(lParam), kCurrentPosition,
                   kCurrentPosition, false);
}

void TWindowProcedure::OnButton(UINT message, WPARAM wParam)
{
    // The left button has event types of its own with code 0; the other buttons and the wheel
    // share this type and are told apart by code.
    int type = TInputEvent::kOtherButton;
    int code = 0;
    int modifiers = MouseModifiers(wParam);
    bool press = true;
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        type = TInputEvent::kLeftButtonDown;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        code = TInputEvent::kRightDown;
        break;
    case WM_MBUTTONDOWN:
        code = TInputEvent::kMiddleDown;
        break;
    case WM_XBUTTONDOWN:
        if (wParam & MK_XBUTTON1)
            code = TInputEvent::kExtraButton1Down;
        else if (wParam & MK_XBUTTON2)
            code = TInputEvent::kExtraButton2Down;
        else
            code = -1;
        // Makes MakeInputEvent read control and shift from the keyboard instead of the message.
        modifiers = -1;
        break;
    case WM_LBUTTONUP:
        type = TInputEvent::kLeftButtonUp;
        press = false;
        break;
    case WM_RBUTTONUP:
        code = TInputEvent::kRightUp;
        press = false;
        break;
    case WM_MBUTTONUP:
        code = TInputEvent::kMiddleUp;
        press = false;
        break;
    case WM_MOUSEWHEEL:
        // The wheel has no press or release, so it returns before the capture is touched.
        MakeInputEvent(type, WheelDelta(wParam) > 0 ? TInputEvent::kWheelForward : TInputEvent::kWheelBackward,
                       modifiers, kCurrentPosition, kCurrentPosition, false);
        return;
    default:
        return;
    }
    // Capture keeps mouse messages coming while a button is dragged outside the window. It changes
    // before the event goes out, so a handler that releases the capture has the last word.
    if (press)
        m_host.SetCapture();
    else
        m_host.ReleaseCapture();
    // An extra button that matches neither bit has code -1: the capture is set, but no event is
    // sent.
    if (code >= 0)
        MakeInputEvent(type, code, modifiers, kCurrentPosition, kCurrentPosition, false);
}

void TWindowProcedure::OnMouseMove()
{
    int x = 0;
    int y = 0;
    m_host.GetCursorPosition(x, y);
    if (m_host.GetViewMode() == 1)
    {
        int centreX = 0;
        int centreY = 0;
        m_host.GetViewCentre(centreX, centreY);
        if (x != centreX || y != centreY)
        {
            // In this mode the event carries the offset from the centre, not a position: centre
            // (512, 384) and pointer (520, 380) send (8, -4).
            MakeInputEvent(TInputEvent::kMove, 0, -1, x - centreX, y - centreY, false);
            // Moving the pointer back can cause another move message; that one finds the pointer
            // at the centre and sends nothing, which ends the cycle.
            m_host.MoveCursorToCentre();
        }
    }
    else
    {
        MakeInputEvent(TInputEvent::kMove, 0, -1, x, y, false);
    }
    // The flags keep tracking from being requested again on every move; they stay set until the
    // pointer leaves.
    if (!m_hoverArmed)
    {
        m_host.TrackMouseEvent(TME_HOVER);
        m_hoverArmed = true;
    }
    if (!m_leaveArmed)
    {
        m_host.TrackMouseEvent(TME_LEAVE);
        m_leaveArmed = true;
    }
}

void TWindowProcedure::OnMouseLeave()
{
    if (m_host.GetViewMode() == 1)
    {
        int x = 0;
        int y = 0;
        int centreX = 0;
        int centreY = 0;
        m_host.GetCursorPosition(x, y);
        m_host.GetViewCentre(centreX, centreY);
        if (x != centreX || y != centreY)
            m_host.MoveCursorToCentre();
        // The pointer has been put back at the centre, so the leave event carries a zero offset.
        MakeInputEvent(TInputEvent::kLeave, 0, -1, 0, 0, true);
    }
    else
    {
        MakeInputEvent(TInputEvent::kLeave, 0, -1, kCurrentPosition, kCurrentPosition, false);
    }
    // Leaving the window ends both kinds of tracking, so the next move has to request them anew.
    m_hoverArmed = false;
    m_leaveArmed = false;
}

} // namespace HV50
