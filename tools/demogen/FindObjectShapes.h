#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// The things to find in the close-ups, each belonging to its place, outlined in the edge colour
// and transparent around them:
//   the harbour crate's lamp spares and tools:  wick matchbox spanner chimney funnel pliers brush scissors
//   what the crew left on deck:                 hook float oar lifering fish bucket spyglass
//   the hall cupboard's pantry:                 teapot jar mug bread plate egg cheese apple
//   the cabinet, put away for a stormy night:   pipe watch whistle flask barometer
//   the storm locker:                           souwester boots glove foghorn flare axe mallet
//   the workshop's instruments:                 sextant dividers hourglass magnifier ruler thermometer
//                                               plumbbob setsquare
//   the lamp room's long watch:                 inkwell biscuittin clock
//   the ferry's telegram (the hall's key card)  telegram
// and the furniture searched: "emptied" (a cupboard or locker standing open, empty shelves inside),
// "crateopen" (the crate with its lid off, straw inside) and "lockeddoor" (the gallery's door, shut,
// a keyhole in its lock plate).
// False for another shape.
bool DrawFindObjectShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                         std::vector<std::uint32_t>& pixels);

} // namespace HV50
