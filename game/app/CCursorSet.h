#pragma once

#include "game/adventure/TFloatKeyframes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class qlIAnimatedSprite;
class qlIWindow;

// The game's custom mouse cursor, owned by a game window: in the default mode the system cursor
// shows; in the other modes an animated cursor is drawn at the pointer, with a pulsing direction
// arrow when a direction is set. Rapid clicks raise the click count; above 6 the "crazy" cursor
// takes over and shakes the harder the higher the count, which decays by one every 650 ms.
class CCursorSet
{
public:
    enum EMode
    {
        kCrazy = 0,
        kDefault = 1,
        kInvestigate = 2,
        kCollect = 3,
        kInfo = 4,
        kHold = 5,
        kArrowOnly = 6,
    };
    static constexpr int kNoDirection = 8;

    // Loads the cursors on the clock of the owner's animation.
    explicit CCursorSet(qlIWindow& owner);
    // Shows the system cursor again.
    ~CCursorSet();
    CCursorSet(const CCursorSet&) = delete;
    CCursorSet& operator=(const CCursorSet&) = delete;

    // Once per frame: applies a mode change, decays the click count and switches into or out of
    // the crazy cursor.
    void Update();
    // Once per frame, after the owner's drawing.
    void Draw();

    // Set by the owner.
    int clickCount = 0;
    std::uint32_t clickTime = 0; // platform ms of the last change of the count; 0 for none
    bool modeChanged = false;
    int direction = kNoDirection;
    int mode = kDefault;

    // The animated sprites, in mode and direction order (null for a cursor that did not load).
    const std::vector<std::shared_ptr<qlIAnimatedSprite>>& GetModeCursors() const { return m_modeCursors; }
    const std::vector<std::shared_ptr<qlIAnimatedSprite>>& GetDirectionCursors() const
    {
        return m_directionCursors;
    }

private:
    std::shared_ptr<qlIAnimatedSprite> LoadCursor(const char* name);
    void Place(std::uint32_t now);
    bool HasArrow() const { return direction >= 0 && direction < kNoDirection; }

    TFloatKeyframes m_scale;
    TFloatKeyframes m_shakeX;
    TFloatKeyframes m_shakeY;
    qlIWindow& m_owner;
    std::vector<std::shared_ptr<qlIAnimatedSprite>> m_modeCursors;
    std::vector<std::shared_ptr<qlIAnimatedSprite>> m_directionCursors;
};

} // namespace HV50
