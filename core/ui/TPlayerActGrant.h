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

// Decides whether such an act may happen now: only while the window manager handles the player's
// own press (a mouse button, or a key's first down, with its release or character) or a message
// posted meanwhile, and at most one act per press. A held key's repeats are no presses. Every
// other act is dropped; the first one dropped of each kind is logged.
class TPlayerActGrant
{
public:
    // Brackets the routing of one input event.
    void BeginInput(const TInputEvent& event);
    void EndInput() { m_currentPress = 0; }

    // The press being handled (numbered from 1), or 0. A message posted while a press is handled
    // carries it, and its delivery continues it: the grant then answers for that press again.
    std::uint32_t CurrentPress() const { return m_currentPress; }
    void ContinuePress(std::uint32_t press) { m_currentPress = press; }

    // True when the act may happen; it then uses up the press. what names it in the log.
    bool Take(TPlayerAct act, const TString& what);

private:
    // Keeps the keys held down; answers whether a key-down is a new press, not a repeat.
    bool NotePressedKeys(const TInputEvent& event);

    std::uint32_t m_lastPress = 0;
    std::uint32_t m_currentPress = 0;
    // The press that acted last: it and every press before it are used up.
    std::uint32_t m_usedPress = 0;
    std::vector<std::int32_t> m_heldKeys;
    std::uint32_t m_dropsReported = 0; // one bit per TPlayerAct
};

} // namespace HV50
