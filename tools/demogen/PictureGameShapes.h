#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace HV50
{

// The drawings of the picture mini-games (the lamp's clockwork, the sea chest and the keeper's
// photograph), as opaque 0xAARRGGBB words row by row, transparent where nothing is drawn.
//
// Scene layer shapes (demo/scenes), in the layer's fill and edge colours:
//   gear                  a toothed wheel with a hub hole, transparent outside, and a light mark
//                         from the hub to the top tooth: upright when the mark points up
//   key<n>, key           a key, bow at the top, with the number n painted on the bow (or none)
//   lock<n>, lock         a padlock with the number n painted on its body (or none)
//   frame                 a rectangle's outline in the fill colour, for highlights
//   photo-<c>-<r>-<C>-<R> piece (c, r) of the keeper's photograph cut into C x R pieces
// False for any other shape name.
bool DrawPictureGameShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                          std::vector<std::uint32_t>& pixels);

// Level pictures (demo/levelpictures.txt), the arguments read from the line:
//   photograph            the keeper's whole photograph, the jigsaw's source
//   unlock <frames> <n> [rrggbb]
//                         a row of frames of padlock n whose shackle springs open, on that
//                         backdrop colour where given (else on nothing)
//   relock <frames> <n> [rrggbb]
//                         the same padlock shutting again: the open shackle swings back and
//                         drops, snaps home (bright strokes, a red flash at the body's rim), and
//                         last the lock as the scene shows it shut, its number hidden; at least
//                         three frames
// False for any other kind or arguments that do not read.
bool DrawPictureGamePicture(const std::string& kind, std::istream& arguments, int width, int height,
                            std::vector<std::uint32_t>& pixels);

// The photograph at (u, v), both in 0..1 across it.
std::uint32_t KeeperPhotograph(float u, float v);

} // namespace HV50
