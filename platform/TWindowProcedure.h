#pragma once

#include "compat/WinMessages.h"
#include "core/ui/TInputEvent.h"

#include <deque>

namespace HV50
{

class TWindowHost;

// The main window's message handling: turns mouse, key, character, activation and close messages
// into input events. Most go to the game at once; the close request, activation changes, the
// full-screen toggle and (in mouse mode 1) the pointer leave are queued for the next drain.
class TWindowProcedure
{
public:
    explicit TWindowProcedure(TWindowHost& host);

    // The message's result; handled tells the framework to leave the message alone afterwards.
    LRESULT HandleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

    void QueueEvent(const TInputEvent& event);
    // Hands every queued event to the game, oldest first.
    void DrainEventQueue();
    std::size_t QueuedEventCount() const { return m_queue.size(); }

    // Builds an event; position (-10000, -10000) takes the pointer's, modifiers -1 the keyboard's.
    // Dispatched at once unless queued; a refused immediate event ends the program.
    void MakeInputEvent(int type, int code, int modifiers, int x, int y, bool queued);
    void MakeKeyEvent(int virtualKey, bool down, int modifiers, bool queued);

private:
    static constexpr int kCurrentPosition = -10000;

    LRESULT OnKeyDown(WPARAM virtualKey, LPARAM lParam);
    LRESULT OnKeyUp(WPARAM virtualKey, LPARAM lParam);
    void OnCharacter(WPARAM unit, LPARAM lParam);
    void OnButton(UINT message, WPARAM wParam);
    void OnMouseMove();
    void OnMouseLeave();

    TWindowHost& m_host;
    std::deque<TInputEvent> m_queue;
    unsigned m_highSurrogate = 0;
    bool m_hoverArmed = false;
    bool m_leaveArmed = false;
};

} // namespace HV50
