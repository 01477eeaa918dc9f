#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace HV50
{

// The gallery of the spot-the-difference level: two copies of one painting of the bay, and the
// marks the game draws over them. Pixels are opaque 0xAARRGGBB words row by row, transparent
// where nothing is drawn.
//
// The painting is kBayWidth x kBayHeight. It holds five things that a copy may change: change 1
// reddens the boat's sail, 2 takes the band off the lighthouse, 3 takes the gull out of the sky,
// 4 takes the sun away and 5 paints the buoy green. Each change stays inside the 70 x 70 square
// kBayChanges names, so a layer over that square is the whole of the difference.
//
// Scene layer shapes (demo/scenes):
//   gallery               the gallery wall with both copies unchanged, in gilt frames whose
//                         paintings start at kLeftPainting and kRightPainting
//   bay-<x>-<y>-<change>  the part of the painting from (x, y) on, with the change (0: none)
// Level pictures (demo/levelpictures.txt):
//   diffcircle <frames>   a row of frames of a ring drawn round in red, a little more each frame
//   diffcross <frames>    a row of frames of a red cross, fading
// False for anything else.
constexpr int kBayWidth = 420;
constexpr int kBayHeight = 315;
constexpr int kLeftPainting[2] = {62, 170};
constexpr int kRightPainting[2] = {542, 170};
constexpr int kBayChangeSize = 70;
// The top-left corner of each change's square in the painting, changes 1 to 5.
constexpr int kBayChanges[5][2] = {{77, 156}, {326, 91}, {35, 20}, {215, 75}, {265, 225}};

// The painting's pixel at (x, y) with the change.
std::uint32_t BayPainting(int x, int y, int change);

bool DrawGalleryShape(const std::string& shape, int width, int height, std::vector<std::uint32_t>& pixels);
bool DrawGalleryPicture(const std::string& kind, std::istream& arguments, int width, int height,
                        std::vector<std::uint32_t>& pixels);

} // namespace HV50
