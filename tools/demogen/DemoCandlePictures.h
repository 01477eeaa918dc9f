#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// The candle's animation strip, as a level-picture kind:
//   candle  square frames side by side (the picture is five times as wide as high): a short
//           wax candle whose flame burns low, steady, flaring, out (an ember on the wick) and
//           half, in the frame order the candle's animation names them
// An unknown kind or a picture of another shape gives no pixels.
std::vector<std::uint32_t> DrawCandlePicture(const std::string& kind, int width, int height);

} // namespace HV50
