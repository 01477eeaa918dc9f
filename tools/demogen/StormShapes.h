#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// The lighthouse hall in the storm (its second act):
//   storm     the gloom of the storm indoors: a thin veil of the fill colour over the whole layer,
//             see-through, so that the scene stays readable
//   stormpane a round window's glass in the storm, filling the layer's square: the night sky in the
//             fill colour, lighter towards the sea, with the rain driven aslant across it in the
//             edge colour; its cross bars and everything round it left clear for the window's own
//   moth      a moth with open wings, the fill colour with eye spots in the edge colour
//   doorway   an arched doorway lit from inside: the fill colour's glow in a frame of the edge colour
// False for another shape.
bool DrawStormShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                    std::vector<std::uint32_t>& pixels);

} // namespace HV50
