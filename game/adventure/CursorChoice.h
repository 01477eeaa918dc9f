#pragma once

#include "game/framework/qlPoint.h"

namespace HV50
{

class CCursorSet;
class CHiddenObjectGameGUI;
class CPickableScene;

// A mode of the cursor set and, for the exit cursor, its compass direction.
struct TCursorChoice
{
    int mode;
    int direction;
    bool operator==(const TCursorChoice&) const = default;
};

// The cursor the hidden-object game shows at the point: the default over the inventory pop-up
// and the bar, the hold cursor while an item is held, else the kind of the top-most scene object
// under the point (tutorial spots are looked through).
TCursorChoice ChooseCursor(CHiddenObjectGameGUI& hud, CPickableScene& scene, const qlPoint& point);
// Switches the set to the choice; the system pointer shows only in the default mode.
void ApplyCursorChoice(CCursorSet& cursors, const TCursorChoice& choice);
// Both, for the HUD's cursor set; nothing while the HUD has none.
void UpdateCursor(CHiddenObjectGameGUI& hud, CPickableScene& scene, const qlPoint& point);

} // namespace HV50
