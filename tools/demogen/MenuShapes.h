#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// The main menu's title picture and its decoration:
//   nightcoast  opaque: the night sky from the fill colour at the top to the edge colour at the
//               horizon, with stars; the sea; the headland on the left with the lighthouse, its
//               lamp burning at LighthouseLamp
//   beam        the lamp's beam, warm light in the fill colour fading out along the picture from
//               its left edge's middle (the pivot it turns about), transparent elsewhere
// False for another shape.
bool DrawMenuShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                   std::vector<std::uint32_t>& pixels);

// The lighthouse's lamp in the 1024 x 768 night coast.
struct LighthouseLamp
{
    static constexpr int x = 150;
    static constexpr int y = 330;
};

} // namespace HV50
