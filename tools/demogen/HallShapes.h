#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// The lighthouse hall's and the workshop's figures, outlined in the edge colour and transparent
// around them:
//   oilcan rope screwdriver lensglass lensframe framedlens   things to carry
//   hinge latch cupboard cabinet shelf pulley workbench      the scenes' fittings
//   locker lockeropen                                        the storm locker, shut and searched
//   toolrack toolrackbare                                    the workshop's tool rack, hung and searched
//   hoist                                                    the pulley's rope and a crate's sling
// Opaque pictures: "hall" (the ground floor: stone wall in the fill colour, flagstones in the
// edge colour, a round window and the foot of the stair), "shelves" (a cabinet's inside: boards
// across a back wall), "pegboard" (the tool rack close: a board in the edge colour full of peg
// holes, framed in the fill colour, two ledges across it) and "workshop" (plank walls in the fill
// colour, a beam and the floor in the edge colour).
// False for another shape.
bool DrawHallShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                   std::vector<std::uint32_t>& pixels);

} // namespace HV50
