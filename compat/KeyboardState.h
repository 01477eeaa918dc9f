#pragma once

#include <array>
#include <cstdint>

namespace HV50
{

// Which virtual keys are held, as of the message being handled. The SDL adapter updates it as it
// turns key events into messages, so a window procedure that asks while handling a message sees
// the state that message was made in; tests set it directly.
class KeyboardState
{
public:
    static KeyboardState& Instance();

    void SetDown(int virtualKey, bool down);
    bool IsDown(int virtualKey) const;
    void Clear();

private:
    std::array<bool, 256> m_down{};
};

// The high bit (0x8000) is set while the key is held, as the engine expects.
std::int16_t GetKeyState(int virtualKey);

} // namespace HV50
