#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// The pictures behind the game's dialogs and behind the screens that have no scene of their own:
//   panel   a dialog's panel at its full size: rounded corners (transparent outside them), the
//           fill colour darkening towards the bottom, a frame in the edge colour with a thin
//           lighter line inside it
//   planks  opaque: upright boards of the fill colour with grain, dark seams of the edge colour
//           between them and the corners shaded, a wall behind a board level
//   dawnsea opaque: the sky from the fill colour at the top to the edge colour at the horizon,
//           the sun rising there and its path glittering on the sea
// False for another shape.
bool DrawScreenPanelShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                          std::vector<std::uint32_t>& pixels);

} // namespace HV50
