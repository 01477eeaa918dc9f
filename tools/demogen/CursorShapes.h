#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// The game's mouse cursors, outlined in the edge colour on a transparent ground. A strip holds its
// frames side by side, each as wide as the picture is high; the cursor files name each frame's
// hot spot (the point that sits on the pointer) through its registration point.
//   pointercursor  an arrow pointer, its tip in the top-left corner
//   magnifier      a magnifying glass: to look closer (hot spot: the lens's middle)
//   grabstrip      two frames of a hand over something to take: open, then closing on it
//   fist           the hand closed round what it holds
//   speech         a speech bubble with an "i", its tail in the top-left corner
//   dizzy          a spinning star with a spiral: too many clicks at once
//   arrowstrip     eight frames of an arrow pointing north, north-east, ... round to north-west
// False for another shape.
bool DrawCursorShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                     std::vector<std::uint32_t>& pixels);

} // namespace HV50
