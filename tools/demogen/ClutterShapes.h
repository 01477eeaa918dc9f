#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// What a player searches through in a hidden-object close-up, laid over and around the things to
// find. Opaque where it hides something, transparent around it; the shadows it casts are dark and
// see-through, so what lies in them stays in sight. Strands and cords vary between the fill and
// the edge colour; the scatter is fixed by the size and the colours, so a picture comes out the
// same on every build.
//   straw    a heap of loose straw, thicker towards the bottom of the layer
//   net      a fishing net's mesh, knotted, in a ragged heap
//   drape    cloth hung from its top edge (oilskins, sacking), folds shaded, the hem uneven
//   sack     a filled sack lying on its side, tied at its neck
//   boxes    boxes stacked on the bottom of the layer, lids and labels
//   books    a row of books standing on the bottom of the layer, of uneven heights
//   tools    a saw and a hammer lying across each other, with curled shavings
//   boards   loose boards leaning across the layer
//   shadow   a soft round shadow of the fill colour, see-through all over
// False for another shape.
bool DrawClutterShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                      std::vector<std::uint32_t>& pixels);

} // namespace HV50
