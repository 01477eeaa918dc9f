#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace HV50
{

// Any of the scene shapes (tools/demogen/DemoShapes.h) as a level picture of its own, for item
// pictures, panels and animation strips:
//   figure <shape> RRGGBB RRGGBB          the shape filling the picture
//   swing <frames> <shape> RRGGBB RRGGBB  a row of frames, each as wide as the picture divided by
//                                         the frames, the shape turning away about its left edge:
//                                         whole in the first frame, narrower in each next one and
//                                         gone edge-on in the last
// Reads the kind's arguments from the words; an unknown kind or bad arguments give no pixels.
std::vector<std::uint32_t> DrawFigurePicture(const std::string& kind, int width, int height, std::istream& words);

} // namespace HV50
