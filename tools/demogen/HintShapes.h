#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// The hint lamp's scene figures, transparent around them, outlined in the edge colour:
//   gull      a gull gliding, wings spread in a flat "M", seen from below: the harbour's bonus
//   pointer   a thick arrow pointing down, the tutorial spot above the hint lamp
// False for another shape.
bool DrawHintShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                   std::vector<std::uint32_t>& pixels);

} // namespace HV50
