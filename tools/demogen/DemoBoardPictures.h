#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace HV50
{

// The board mini-games' pictures, as level picture kinds (opaque 0xAARRGGBB words, rows packed):
//   beach                 sand, sea and sky behind the match-three board
//   seapiece <n>          match-three piece n from 1 to 5 on a clear ground: a shell, a starfish,
//                         a pebble, a crab and a piece of sea glass, each in its own colour and
//                         shape so that they can be told apart without colour
//   carveddoor <c> <r>    a carved wooden door in c x r panels numbered 1, 2, ... row by row; the
//                         last panel stays plain, since the sliding game leaves it empty
//   seachart              an old sea chart: a coast with its lighthouse, islands, a ship, a compass
//                         rose whose rhumb lines cross the sea and a graduated border, so that
//                         every part of it differs from every other
// False for another kind or arguments that do not read; pixels are then left alone.
bool DrawBoardPicture(const std::string& kind, std::istream& arguments, int width, int height,
                      std::vector<std::uint32_t>& pixels);

} // namespace HV50
