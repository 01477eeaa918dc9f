#pragma once

#include "compat/WinMessages.h"

#include <cstdint>

union SDL_Event;

namespace HV50
{

class MessageQueue;

// Turns SDL events for one window into the messages Windows would send it, and posts them to the
// message queue. It also sends what SDL has no event for: the character messages Windows makes
// for Backspace, Tab, Enter, Escape and Ctrl+letters, the hover message once the pointer has
// rested, and the leave message, each only while the window procedure has asked for it.
class SdlAdapter
{
public:
    // Hover is reported after the pointer rests this long (the system default).
    static constexpr std::uint32_t kHoverDelayMs = 400;

    SdlAdapter(Window& window, MessageQueue& queue);

    // Takes every waiting SDL event, then checks the hover delay.
    void Pump();
    void Translate(const SDL_Event& event);
    void CheckHover();

    // The virtual key of an SDL key (0 when it has none) and whether Windows marks it extended.
    static int VirtualKeyOf(int scancode, int keycode, int modifiers, bool& extended);

private:
    void OnKey(const SDL_Event& event, bool down);
    void OnText(const char* utf8);
    void OnMotion(int windowX, int windowY);
    void OnButton(const SDL_Event& event, bool down);
    void OnWheel(const SDL_Event& event);
    void OnWindowEvent(const SDL_Event& event);
    void Post(UINT message, WPARAM wParam, LPARAM lParam);
    WPARAM MouseKeyState() const;
    LPARAM PointerParam() const;

    Window& m_window;
    MessageQueue& m_queue;
    WPARAM m_buttons = 0;
    bool m_pointerInside = false;
};

} // namespace HV50
