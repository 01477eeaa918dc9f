#pragma once

#include "core/base/TString.h"
#include "core/ui/TInputEvent.h"

#include <cstdint>
#include <vector>

namespace HV50
{

// The acts a script may ask for that leave the game or destroy the player's data.
enum class TPlayerAct : std::uint8_t
{
    OpenAddress,
    WriteClipboard,
    SendToServer,
    DeletePlayerData,
};

// Decides whether such an act may happen now: only while the window manager routes the player's
// own press (a mouse button, or a key's first down, with its release or character), and at most
// one act per press. A held key's repeats are no presses. Every other act is dropped; the first
// one dropped of each kind is logged.
class TPlayerActGrant
{
public:
    // Brackets the routing of one input event.
    void BeginInput(const TInputEvent& event);
    void EndInput() { m_routingPress = false; }

    // True when the act may happen; it then uses up the press. what names it in the log.
    bool Take(TPlayerAct act, const TString& what);

private:
    // Keeps the keys held down; answers whether a key-down is a new press, not a repeat.
    bool NotePressedKeys(const TInputEvent& event);

    bool m_routingPress = false;
    bool m_pressUsed = false;
    std::vector<std::int32_t> m_heldKeys;
    std::uint32_t m_dropsReported = 0; // one bit per TPlayerAct
};

} // namespace HV50
