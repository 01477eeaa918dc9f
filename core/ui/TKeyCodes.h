#pragma once

#include <cstdint>

namespace HV50
{

// Engine key codes of the keys that type no character of their own; every other key keeps its
// virtual-key value (letters 65 to 90, digits 48 to 57, Enter 13, Escape 27, Tab 9, Backspace 8).
// Windows receive a key as a signed 8-bit value, so the named keys keep these negative codes.
enum TKeyCode : std::int32_t
{
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeyUp = -128,
    kKeyDown = -127,
    kKeyLeft = -126,
    kKeyRight = -125,
    kKeyPaste = -124, // Insert
    kKeyPageUp = -123,
    kKeyPageDown = -122,
    kKeyShift = -121,
    kKeyControl = -120,
    kKeyAlt = -119,
    kKeyDelete = -1,
    kKeyF1 = -100,
    kKeyF12 = -89,
};

} // namespace HV50
