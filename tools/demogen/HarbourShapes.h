#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// The harbour's figures, outlined in the edge colour and transparent around them:
//   anchor bell compass lantern coin feather bottle starfish   things to find
//   boat lighthouse crate noticeboard pier headland arrow      the scene
//   halo                                                       an oval band, open inside
//   standingcrate                                              the workshop's crate at a tall layer's foot
// and two opaque gradients from the fill colour at the top to the edge colour at the bottom:
//   sky, and sea (with wave crests).
// Opaque pictures: "harbour" (the whole view at dusk, its sky from the fill colour to the edge
// colour), "cratefloor" (upright planks) and "deck" (planks across).
// False for another shape.
bool DrawHarbourShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                      std::vector<std::uint32_t>& pixels);

} // namespace HV50
