#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace HV50
{

// The hint button's pictures, as level-picture kinds:
//   lamp RRGGBB RRGGBB  an oil lamp: its body in the first colour, its flame in the second,
//                       transparent around it (the hint button's looks)
//   veil RRGGBB AA      a round glow in the colour, at the alpha over most of it and fading out
//                       to its rim (the recharge overlay, which the game draws behind the lamp)
// Reads the kind's arguments from the words; an unknown kind or bad arguments give no pixels.
std::vector<std::uint32_t> DrawHintPicture(const std::string& kind, int width, int height, std::istream& words);

} // namespace HV50
