/*
 * Maps virtual keys to engine key codes, by ranges first and then by a table; a key that neither
 * covers keeps its own number.
 */
#include "platform/TKeyCodes.h"

#include "compat/WinMessages.h"

namespace HV50
{

std::int32_t TranslateVirtualKey(int virtualKey)
{
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12)
        return kKeyF1 + (virtualKey - VK_F1);
    // These keys give 0, so that they do not reach the default case and pass on under their own
    // numbers.
    if (virtualKey >= VK_F13 && virtualKey <= VK_F24)
        return 0;
    // Digits of the number pad become characters: VK_NUMPAD7 gives '0' + 7, which is '7'.
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return '0' + (virtualKey - VK_NUMPAD0);
    switch (virtualKey)
    {
    case VK_UP: return kKeyUp;
    case VK_DOWN: return kKeyDown;
    case VK_LEFT: return kKeyLeft;
    case VK_RIGHT: return kKeyRight;
    case VK_INSERT: return kKeyPaste;
    case VK_DELETE: return kKeyDelete;
    case VK_PRIOR: return kKeyPageUp;
    case VK_NEXT: return kKeyPageDown;
    case VK_SHIFT: return kKeyShift;
    case VK_CONTROL: return kKeyControl;
    case VK_MENU: return kKeyAlt;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SEPARATOR: return '\n';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    // The OEM keys follow the US layout without Shift, except VK_OEM_PLUS, which gives '+'.
    case VK_OEM_1: return ';';
    case VK_OEM_PLUS: return '+';
    case VK_OEM_COMMA: return ',';
    case VK_OEM_MINUS: return '-';
    case VK_OEM_PERIOD: return '.';
    case VK_OEM_2: return '/';
    case VK_OEM_3: return '`';
    case VK_OEM_4: return '[';
    case VK_OEM_5: return '\\';
    case VK_OEM_6: return ']';
    case VK_OEM_7: return '\'';
    default: return virtualKey;
    }
}

} // namespace HV50
