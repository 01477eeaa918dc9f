#pragma once

// A stand-in for the exit direction, which the exit objects fill in: it keeps the cursor choice
// whole until they replace this file and HudStandIns.cpp.

namespace HV50
{

class qlCPickableObject;

// The compass direction (0 north to 7 north-west, 8 none) of an exit object.
int ExitDirectionOf(qlCPickableObject& exit);

} // namespace HV50
