#pragma once

#include "core/base/TString.h"
#include "core/ui/TInputEvent.h"

namespace HV50
{

// Decides whether a web address may open now: only while the window manager routes the player's
// own press (a mouse button or a key, with its release or character), and at most once per press.
// Every other open is dropped; the first one dropped is logged.
class TUrlOpenGrant
{
public:
    // Brackets the routing of one input event.
    void BeginInput(const TInputEvent& event);
    void EndInput() { m_routingPress = false; }

    // True when the address may open; it then uses up the press.
    bool Take(const TString& address);

private:
    bool m_routingPress = false;
    bool m_pressUsed = false;
    bool m_dropReported = false;
};

} // namespace HV50
