/*
 * Numbers the player's presses and compares the number being handled with the last one used up.
 * BeginInput has to see the input events in order, since it keeps the list of held keys and gives
 * a release or character the number of the press before it. Take then spends that number.
 */
#include "core/ui/TPlayerActGrant.h"

#include "core/base/Log.h"

#include <algorithm>

namespace HV50
{

namespace
{

bool StartsPress(const TInputEvent& event)
{
    switch (event.type)
    {
    case TInputEvent::kLeftButtonDown:
    case TInputEvent::kKeyDown:
        return true;
    case TInputEvent::kOtherButton:
        return event.code == TInputEvent::kRightDown || event.code == TInputEvent::kMiddleDown ||
               event.code == TInputEvent::kExtraButton1Down || event.code == TInputEvent::kExtraButton2Down;
    default:
        return false;
    }
}

// A button acts on its release and Enter on its character: they answer the press before them.
bool EndsPress(const TInputEvent& event)
{
    return event.type == TInputEvent::kLeftButtonUp || event.type == TInputEvent::kCharacter;
}

const char* ActName(TPlayerAct act)
{
    switch (act)
    {
    case TPlayerAct::OpenAddress:
        return "opening the web address";
    case TPlayerAct::WriteClipboard:
        return "writing the clipboard";
    case TPlayerAct::SendToServer:
        return "sending to the server";
    case TPlayerAct::DeletePlayerData:
        return "deleting the player data";
    }
    return "acting";
}

} // namespace

bool TPlayerActGrant::NotePressedKeys(const TInputEvent& event)
{
    // Also needed for a key-up, which removes the entry; without that the key's next press would
    // look like a repeat.
    const auto held = std::find(m_heldKeys.begin(), m_heldKeys.end(), event.code);
    switch (event.type)
    {
    case TInputEvent::kKeyDown:
        // The keyboard repeats a held key as further key-downs without a key-up between.
        if (held != m_heldKeys.end())
            return false;
        m_heldKeys.push_back(event.code);
        return true;
    case TInputEvent::kKeyUp:
        if (held != m_heldKeys.end())
            m_heldKeys.erase(held);
        return false;
    case TInputEvent::kActivation:
        // Keys released while the game was not active send it no key-up.
        m_heldKeys.clear();
        return false;
    default:
        return false;
    }
}

void TPlayerActGrant::BeginInput(const TInputEvent& event)
{
    // Called before the test below, as key-ups and activation must update the held keys although
    // they start no press.
    const bool newKey = NotePressedKeys(event);
    if (StartsPress(event) && (event.type != TInputEvent::kKeyDown || newKey))
        m_currentPress = ++m_lastPress;
    else
        m_currentPress = EndsPress(event) ? m_lastPress : 0;
}

bool TPlayerActGrant::Take(TPlayerAct act, const TString& what)
{
    // If press 3 acts on its button-down, its release carries 3 again and 3 > 3 refuses it. A
    // delayed message of press 2 is refused then too, while 0, meaning no press, never passes.
    if (m_currentPress > m_usedPress)
    {
        m_usedPress = m_currentPress;
        return true;
    }
    // Each act has its own bit, so a dropped clipboard write does not silence the first dropped
    // web address.
    const std::uint32_t bit = 1u << static_cast<unsigned>(act);
    if ((m_dropsReported & bit) == 0)
    {
        m_dropsReported |= bit;
        Log(TString::Printf("Not done: %s (%s): only the player's own click or key press allows it, once per "
                            "press; later ones are dropped without a line",
                            ActName(act), what.c_str()));
    }
    return false;
}

} // namespace HV50
