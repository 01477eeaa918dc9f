/*
 * Keeps one process-wide table of 256 key flags; a key code outside it is ignored when set and
 * reads as up.
 */
#include "compat/KeyboardState.h"

namespace HV50
{

KeyboardState& KeyboardState::Instance()
{
    static KeyboardState instance;
    return instance;
}

void KeyboardState::SetDown(int virtualKey, bool down)
{
    if (virtualKey >= 0 && virtualKey < static_cast<int>(m_down.size()))
        m_down[static_cast<std::size_t>(virtualKey)] = down;
}

bool KeyboardState::IsDown(int virtualKey) const
{
    return virtualKey >= 0 && virtualKey < static_cast<int>(m_down.size())
        && m_down[static_cast<std::size_t>(virtualKey)];
}

void KeyboardState::Clear()
{
    m_down.fill(false);
}

// As a signed 16-bit number 0x8000 is -32768, so testing for a negative result works too.
std::int16_t GetKeyState(int virtualKey)
{
    return KeyboardState::Instance().IsDown(virtualKey) ? static_cast<std::int16_t>(0x8000) : 0;
}

} // namespace HV50
