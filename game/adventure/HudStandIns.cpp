// The exit direction before the exit objects are built: no exit has one.

#include "game/adventure/HudStandIns.h"

#include "game/app/CCursorSet.h"

namespace HV50
{

int ExitDirectionOf(qlCPickableObject& /*exit*/)
{
    return CCursorSet::kNoDirection;
}

} // namespace HV50
