#pragma once

#include <cstdint>
#include <memory>

namespace HV50
{

// One input event for the game's message callback.
struct TInputEvent
{
    enum Type : std::int32_t
    {
        kScriptTick = 0, // sent after a close request
        kLeftButtonDown = 1,
        kOtherButton = 2, // other buttons and the wheel; the code says which
        kLeftButtonUp = 3,
        kMove = 4,
        kLeave = 5,
        kHover = 6,
        kKeyDown = 7,
        kKeyUp = 8,
        kCharacter = 9,
        kReleaseScreenSprite = 11,
        kActivation = 12,
        kFullScreenToggled = 13,
    };

    // Codes of kOtherButton events.
    enum ButtonCode : std::int32_t
    {
        kRightUp = 0,
        kRightDown = 1,
        kMiddleUp = 2,
        kMiddleDown = 3,
        kExtraButton1Down = 4,
        kExtraButton2Down = 5,
        kWheelForward = 6,
        kWheelBackward = 7,
    };

    // Modifier bits.
    static constexpr std::int32_t kShift = 1;
    static constexpr std::int32_t kControl = 2;
    static constexpr std::int32_t kAlt = 4;
    static constexpr std::int32_t kExtended = 8;

    std::int32_t type = 0;
    std::int32_t code = 0;
    std::int32_t x = 0; // game-view coordinates; a relative move in mouse mode 1
    std::int32_t y = 0;
    std::int32_t modifiers = 0;
    std::shared_ptr<void> payload; // null for every event the platform makes
};

} // namespace HV50
