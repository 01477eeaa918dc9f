/*
 * Turns SDL events into Windows-style messages for one window and puts them on its message queue.
 * Pump drains SDL's events through Translate, which hands each to a handler for its kind, and then
 * checks whether a hover is due. The handlers also keep the state that later messages report: keys
 * in the shared KeyboardState, mouse buttons in m_buttons, and the pointer's position and rest
 * time in the window. Order therefore matters, as each handler updates that state before it posts.
 */
#include "compat/SdlAdapter.h"

#include "compat/KeyboardState.h"
#include "compat/MessageQueue.h"
#include "compat/Window.h"

#include <SDL2/SDL.h>

namespace HV50
{

namespace
{

// The characters Windows makes from keys that type no text; 0 for none.
int ControlCharacterOf(int virtualKey, bool control)
{
    // Ctrl with a letter gives its place in the alphabet: Ctrl+A is 1 and Ctrl+Z is 26. Virtual
    // keys for letters are capitals whatever Shift does, so one range is enough.
    switch (virtualKey)
    {
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_RETURN:
        return control ? 10 : 13;
    case VK_ESCAPE:
        return 27;
    default:
        return control && virtualKey >= 'A' && virtualKey <= 'Z' ? virtualKey - 'A' + 1 : 0;
    }
}

// Decodes one UTF-8 sequence at text; returns its code point (or -1 for a malformed one) and
// advances text past it.
int NextCodePoint(const char*& text)
{
    const auto lead = static_cast<unsigned char>(*text++);
    if (lead < 0x80)
        return lead;
    // Counts the bytes that must follow the lead byte, not the whole sequence.
    int length = 0;
    int codePoint = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        length = 1;
        codePoint = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 2;
        codePoint = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 3;
        codePoint = lead & 0x07;
    }
    else
    {
        return -1;
    }
    // Each following byte adds six bits: E2 82 AC starts as 0x02, becomes 0x82 and ends as 0x20AC.
    for (int i = 0; i < length; ++i)
    {
        const auto next = static_cast<unsigned char>(*text);
        // The offending byte is not consumed, so it is read next as a lead byte. This also keeps a
        // sequence cut short by the terminating zero from running past the end of the string.
        if ((next & 0xC0) != 0x80)
            return -1;
        codePoint = (codePoint << 6) | (next & 0x3F);
        ++text;
    }
    // Surrogate values are not characters by themselves; let through, they could be mistaken for
    // halves of the pairs that OnText makes.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return -1;
    return codePoint;
}

} // namespace

SdlAdapter::SdlAdapter(Window& window, MessageQueue& queue)
    : m_window(window)
    , m_queue(queue)
{
}

void SdlAdapter::Pump()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Translate(event);
    // Runs after the events so that a motion just read restarts the rest time first. A resting
    // pointer sends no events, so a hover is noticed only when Pump is called.
    CheckHover();
}

void SdlAdapter::Translate(const SDL_Event& event)
{
    // Input and window events that carry another window's id are dropped; display changes and quit
    // requests are taken without that test.
    const std::uint32_t id = m_window.GetId();
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (event.key.windowID == id)
            OnKey(event, event.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        if (event.text.windowID == id)
            OnText(event.text.text);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.windowID == id)
            OnMotion(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.button.windowID == id)
            OnButton(event, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.windowID == id)
            OnWheel(event);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID == id)
            OnWindowEvent(event);
        break;
    case SDL_DISPLAYEVENT:
        Post(WM_DISPLAYCHANGE, 0, 0);
        break;
    case SDL_QUIT:
        // The close box of the only window, or a termination signal.
        Post(WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void SdlAdapter::OnKey(const SDL_Event& event, bool down)
{
    const SDL_Keysym& key = event.key.keysym;
    bool extended = false;
    const int virtualKey = VirtualKeyOf(key.scancode, key.sym, key.mod, extended);
    // A key without a Windows counterpart leaves no trace, neither in the keyboard state nor on
    // the queue.
    if (virtualKey == 0)
        return;

    KeyboardState& keys = KeyboardState::Instance();
    keys.SetDown(virtualKey, down);
    // The modifiers are set from the event after the key itself. Both Shift keys map to VK_SHIFT,
    // so letting go of one while the other is held first clears it, and this line sets it again.
    keys.SetDown(VK_SHIFT, (key.mod & KMOD_SHIFT) != 0);
    keys.SetDown(VK_CONTROL, (key.mod & KMOD_CTRL) != 0);
    keys.SetDown(VK_MENU, (key.mod & KMOD_ALT) != 0);

    const bool alt = (key.mod & KMOD_ALT) != 0;
    const bool control = (key.mod & KMOD_CTRL) != 0;
    // The low word is the repeat count; each SDL event, repeated or not, becomes a message of its
    // own with count 1.
    LPARAM lParam = 1;
    if (extended)
        lParam |= kKeyExtendedBit;
    if (alt)
        lParam |= kKeyAltDownBit;
    if (!down)
        lParam |= kKeyWasDownBit | kKeyReleasedBit;
    else if (event.key.repeat)
        lParam |= kKeyWasDownBit;

    // Alt without Ctrl (Ctrl+Alt is AltGr on many layouts) and F10 make system keys.
    const bool system = (alt && !control) || virtualKey == VK_F10 || (!down && virtualKey == VK_MENU);
    // When the last Alt key goes up its modifier is already gone from the event, so the test for
    // VK_MENU above is what still makes that release a system key.
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Post(message, static_cast<WPARAM>(virtualKey), lParam);

    // Follows the key-down message on the queue, and comes again for each repeat. OnText drops
    // control characters, so none arrives twice.
    if (down && !alt)
    {
        if (const int character = ControlCharacterOf(virtualKey, control))
            Post(WM_CHAR, static_cast<WPARAM>(character), lParam);
    }
}

void SdlAdapter::OnText(const char* utf8)
{
    // With Alt held Windows sends system characters, which the engine does not take.
    if (KeyboardState::Instance().IsDown(VK_MENU))
        return;
    const char* text = utf8;
    while (*text)
    {
        // Advances text by at least one byte even when the sequence is malformed, so the loop
        // reaches the end. The -1 it then returns falls under the 0x20 test below and is skipped.
        const int codePoint = NextCodePoint(text);
        // Control characters come from the key-down side, as they do on Windows.
        if (codePoint < 0x20 || codePoint == 0x7F)
            continue;
        if (codePoint > 0xFFFF)
        {
            // A WM_CHAR holds one UTF-16 unit, so a character above 0xFFFF goes out as two, high
            // half first: 0x1F600 has offset 0xF600 and becomes 0xD83D, then 0xDE00.
            const int offset = codePoint - 0x10000;
            Post(WM_CHAR, static_cast<WPARAM>(0xD800 + (offset >> 10)), 1);
            Post(WM_CHAR, static_cast<WPARAM>(0xDC00 + (offset & 0x3FF)), 1);
        }
        else
        {
            Post(WM_CHAR, static_cast<WPARAM>(codePoint), 1);
        }
    }
}

void SdlAdapter::OnMotion(int windowX, int windowY)
{
    int x = 0;
    int y = 0;
    m_window.UpdatePointer(windowX, windowY, x, y);
    // Set here as well as on entering, so hovering does not depend on having seen an enter event.
    m_pointerInside = true;
    // Every movement starts the hover delay again.
    m_window.Tracking().restStart = m_queue.Now();
    Post(WM_MOUSEMOVE, MouseKeyState(), MakePointParam(x, y));
}

void SdlAdapter::OnButton(const SDL_Event& event, bool down)
{
    int x = 0;
    int y = 0;
    // Fills x and y from the event's window position; the messages carry these, not SDL's
    // coordinates.
    m_window.UpdatePointer(event.button.x, event.button.y, x, y);

    UINT downMessage = 0;
    UINT doubleMessage = 0;
    UINT upMessage = 0;
    WPARAM flag = 0;
    WPARAM extraButton = 0;
    switch (event.button.button)
    {
    case SDL_BUTTON_LEFT:
        downMessage = WM_LBUTTONDOWN, doubleMessage = WM_LBUTTONDBLCLK, upMessage = WM_LBUTTONUP;
        flag = MK_LBUTTON;
        break;
    case SDL_BUTTON_RIGHT:
        downMessage = WM_RBUTTONDOWN, doubleMessage = WM_RBUTTONDBLCLK, upMessage = WM_RBUTTONUP;
        flag = MK_RBUTTON;
        break;
    case SDL_BUTTON_MIDDLE:
        downMessage = WM_MBUTTONDOWN, doubleMessage = WM_MBUTTONDBLCLK, upMessage = WM_MBUTTONUP;
        flag = MK_MBUTTON;
        break;
    case SDL_BUTTON_X1:
    case SDL_BUTTON_X2:
        downMessage = WM_XBUTTONDOWN, doubleMessage = WM_XBUTTONDBLCLK, upMessage = WM_XBUTTONUP;
        flag = event.button.button == SDL_BUTTON_X1 ? MK_XBUTTON1 : MK_XBUTTON2;
        extraButton = event.button.button == SDL_BUTTON_X1 ? XBUTTON1 : XBUTTON2;
        break;
    default:
        // A button with no Windows message leaves m_buttons unchanged.
        return;
    }
    // Done before MouseKeyState is read, so a press reports its own button as held and a release
    // does not.
    if (down)
        m_buttons |= flag;
    else
        m_buttons &= ~flag;

    // The second click of a pair is a double click; a third starts over, as on Windows.
    const UINT message = !down ? upMessage : (event.button.clicks % 2 == 0 ? doubleMessage : downMessage);
    // The high word tells which X button it was; it stays 0 for the other three.
    Post(message, MouseKeyState() | (extraButton << 16), MakePointParam(x, y));
}

void SdlAdapter::OnWheel(const SDL_Event& event)
{
    // A flipped direction means SDL reports the opposite sign, so it is turned back before use.
    int notches = event.wheel.y;
    if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    // A purely sideways scroll has no message of its own here.
    if (notches == 0)
        return;
    // Going through 16 bits keeps a negative delta from spilling its sign over the rest of wParam:
    // with a WHEEL_DELTA of 120, one notch back is -120, stored as 0xFF88 in the high word.
    const auto delta = static_cast<std::uint16_t>(static_cast<std::int16_t>(notches * WHEEL_DELTA));
    Post(WM_MOUSEWHEEL, MouseKeyState() | (WPARAM{delta} << 16), PointerParam());
}

void SdlAdapter::OnWindowEvent(const SDL_Event& event)
{
    PointerTracking& tracking = m_window.Tracking();
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_ENTER:
        m_pointerInside = true;
        // The delay counts from the entry, so a pointer that enters and then stays still can hover
        // too.
        tracking.restStart = m_queue.Now();
        // The parameter is not a point here: the same packing puts the hit-test code in the low
        // word and the mouse message in the high word.
        Post(WM_SETCURSOR, reinterpret_cast<WPARAM>(&m_window), MakePointParam(HTCLIENT, WM_MOUSEMOVE));
        break;
    case SDL_WINDOWEVENT_LEAVE:
        m_pointerInside = false;
        // Sent only when it was asked for, so this test must come before the flag is cleared.
        if (tracking.leaveArmed)
            Post(WM_MOUSELEAVE, 0, 0);
        // Leaving ends every tracking request, as it does on Windows.
        tracking.leaveArmed = false;
        tracking.hoverArmed = false;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post(WM_ACTIVATE, WA_ACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Keys released while another window had the focus never reach us.
        KeyboardState::Instance().Clear();
        Post(WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    default:
        break;
    }
}

// Posts a hover once the pointer has rested inside the window for kHoverDelayMs while a request is
// armed.
void SdlAdapter::CheckHover()
{
    PointerTracking& tracking = m_window.Tracking();
    if (!tracking.hoverArmed || !m_pointerInside)
        return;
    if (m_queue.Now() - tracking.restStart < kHoverDelayMs)
        return;
    // One request gives one hover message; without this, each later Pump would post another until
    // the pointer moved.
    tracking.hoverArmed = false;
    Post(WM_MOUSEHOVER, MouseKeyState(), PointerParam());
}

// Every message goes out through here, addressed to the one window this adapter serves. It is only
// queued, so nothing has handled it when Post returns.
void SdlAdapter::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    m_queue.Post({&m_window, message, wParam, lParam});
}

// Joins the buttons recorded by OnButton with the Shift and Ctrl state recorded by OnKey. Losing
// the focus clears the latter, so a Shift released elsewhere does not stick to later mouse
// messages.
WPARAM SdlAdapter::MouseKeyState() const
{
    const KeyboardState& keys = KeyboardState::Instance();
    WPARAM state = m_buttons;
    if (keys.IsDown(VK_SHIFT))
        state |= MK_SHIFT;
    if (keys.IsDown(VK_CONTROL))
        state |= MK_CONTROL;
    return state;
}

// For wheel and hover messages, which take the position from the window instead of from an event.
LPARAM SdlAdapter::PointerParam() const
{
    int x = 0;
    int y = 0;
    m_window.GetCursorPos(x, y);
    return MakePointParam(x, y);
}

// Returns 0 for an unknown key. The order of the tests matters: a Latin letter from the layout
// wins over the key's position, so the key at SDL's Q position gives 'A' on a French layout, while
// a Cyrillic layout falls through to the position.
int SdlAdapter::VirtualKeyOf(int scancode, int keycode, int modifiers, bool& extended)
{
    extended = false;
    // Letters follow the keyboard layout when it has Latin letters; digits and the rest go by position.
    if (keycode >= 'a' && keycode <= 'z')
        return keycode - 'a' + 'A';
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return scancode - SDL_SCANCODE_A + 'A';
    // SDL numbers these keys 1 to 9 and then 0, so 0 does not fit the range and is handled in the
    // switch below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return scancode - SDL_SCANCODE_1 + '1';
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return scancode - SDL_SCANCODE_F1 + VK_F1;
    // SDL's codes for F13 onwards do not follow on from F12, hence a second range.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return scancode - SDL_SCANCODE_F13 + VK_F13;

    const bool numLock = (modifiers & KMOD_NUM) != 0;
    // The numeric pad's second meanings when Num Lock is off; not extended, as on Windows.
    auto pad = [numLock](int digit, int navigation) { return numLock ? digit : navigation; };

    switch (scancode)
    {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    // Left Ctrl and left Alt are plain keys; their right-hand twins are in the second switch,
    // where the extended flag tells them apart.
    case SDL_SCANCODE_LCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT: return VK_MENU;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_COMMA: return VK_SEPARATOR;
    // With Num Lock off this gives VK_INSERT without the extended flag, while the separate Insert
    // key gives the same code with it.
    case SDL_SCANCODE_KP_0: return pad(VK_NUMPAD0, VK_INSERT);
    case SDL_SCANCODE_KP_1: return pad(VK_NUMPAD0 + 1, VK_END);
    case SDL_SCANCODE_KP_2: return pad(VK_NUMPAD0 + 2, VK_DOWN);
    case SDL_SCANCODE_KP_3: return pad(VK_NUMPAD0 + 3, VK_NEXT);
    case SDL_SCANCODE_KP_4: return pad(VK_NUMPAD0 + 4, VK_LEFT);
    case SDL_SCANCODE_KP_5: return pad(VK_NUMPAD0 + 5, VK_CLEAR);
    case SDL_SCANCODE_KP_6: return pad(VK_NUMPAD0 + 6, VK_RIGHT);
    case SDL_SCANCODE_KP_7: return pad(VK_NUMPAD0 + 7, VK_HOME);
    case SDL_SCANCODE_KP_8: return pad(VK_NUMPAD0 + 8, VK_UP);
    case SDL_SCANCODE_KP_9: return pad(VK_NUMPAD0 + 9, VK_PRIOR);
    case SDL_SCANCODE_KP_PERIOD: return pad(VK_DECIMAL, VK_DELETE);
    default: break;
    }

    // The keys Windows marks as extended.
    extended = true;
    // Reached only by keys the first switch does not know. The flag is already set, so each return
    // below reports an extended key.
    switch (scancode)
    {
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    // Shares VK_RETURN with the main Enter key, so it also yields character 13; only the extended
    // flag differs.
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    default: break;
    }
    // No key matched, so the flag set for the second switch is taken back.
    extended = false;
    return 0;
}

} // namespace HV50
