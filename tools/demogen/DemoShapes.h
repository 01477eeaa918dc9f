#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// Colours are opaque 0xAARRGGBB words, which lie in memory as B, G, R, A bytes.
// Reads six hexadecimal digits RRGGBB into an opaque colour.
bool ParseDemoColour(const std::string& text, std::uint32_t& colour);

// Draws one of the demo's shapes in two colours, row by row; false for an unknown shape.
//   box      filled rectangle with a two-pixel edge
//   disc     filled circle with a two-pixel edge, transparent outside
//   mask     the disc in the fill colour on the edge colour, opaque everywhere (button masks)
//   stripes  diagonal stripes of the two colours
//   bands    three horizontal bands: fill, edge, fill
//   cross    a cross in the edge colour over the fill colour
//   halves   the fill colour above the diagonal, the edge colour below
//   quarters a checkerboard of four quarters
//   ring     a disc of the edge colour with a hole of the fill colour, transparent outside
bool DrawDemoShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                   std::vector<std::uint32_t>& pixels);

} // namespace HV50
