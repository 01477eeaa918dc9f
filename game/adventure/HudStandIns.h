#pragma once

// Stand-ins for the parts of the HUD that the inventory and exit code fill in: the bar item
// record, the rollover, the inventory panel and the exit direction. They keep the HUD, the
// cursor choice and the tutorial whole until those parts replace this file and HudStandIns.cpp.

#include <memory>

namespace HV50
{

class CHiddenObjectGameGUI;
class qlCPickableObject;
class qlISprite;

// One item on the inventory bar.
struct SBarItem
{
    qlCPickableObject* object = nullptr;
    std::shared_ptr<qlISprite> sprite;
    bool held = false;
};

// The label naming the bar item under the pointer; shows nothing yet.
class CInventoryRollover
{
public:
    void Draw() {}
    void Hide() {}
};

// The panel drawn under the find list; draws nothing yet.
class CHiddenObjectGameGUIInventory
{
public:
    CHiddenObjectGameGUIInventory(CHiddenObjectGameGUI& /*hud*/, std::shared_ptr<qlISprite> /*parent*/) {}
    void Draw() {}
};

// The compass direction (0 north to 7 north-west, 8 none) of an exit object.
int ExitDirectionOf(qlCPickableObject& exit);

} // namespace HV50
