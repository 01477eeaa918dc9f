#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// The lighthouse hall in the storm (its second act):
//   storm     rain driven aslant across the whole layer, the edge colour's streaks and a thin veil
//             of the fill colour, both see-through: an overlay that leaves the scene readable
//   moth      a moth with open wings, the fill colour with eye spots in the edge colour
//   doorway   an arched doorway lit from inside: the fill colour's glow in a frame of the edge colour
// False for another shape.
bool DrawStormShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                    std::vector<std::uint32_t>& pixels);

} // namespace HV50
