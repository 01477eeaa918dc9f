#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// The signal flags level's shapes:
//   signalsky         a blustery sky over the sea and a far headland; the fill colour is the
//                     sky's, the edge colour the sea's
//   signalmast        a signal mast with its yard, the halyards from the yard's ends and the ball
//                     at its top, in the fill colour, transparent around it
//   cardback          a card's back: a dark ground in the fill colour, a rope border and an anchor
//                     in the edge colour
//   card-<pattern>    a card's face: a flag of one of the plain patterns of DemoShapes.h in the two
//                     colours, flying from its staff on a light card
// Cards are opaque to their corners: the pairs game tells a card by its whole rectangle. False for
// another shape.
bool DrawFlagsShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                    std::vector<std::uint32_t>& pixels);

} // namespace HV50
