#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace HV50
{

// The sea chest's last padlock springing open and then its lid lifting, in one picture for one
// animation (demo/anims/unlock/unlock3.xml), drawn to the chest of demo/scenes/chest.scene:
//   unlocklid <lock frames> <n> <rrggbb> <lid frames>
//     the row of padlock frames as the kind "unlock" draws them, each as large as the scene's
//     lock (80 x 110), at the top left; below it, two to a row, frames of the chest's front from
//     its top to its foot with the lid swinging up on the hinges at its back, a little further in
//     each, seen from a little above: the lining inside the lid and the oilcloth bundle in the
//     chest come to view, and the three padlocks, off the hasps that rise with the lid, hang open
//     from the staples on the band below it.
// False for any other kind, for arguments that do not read and for a picture too small to hold
// the frames.
bool DrawOpeningChest(const std::string& kind, std::istream& arguments, int width, int height,
                      std::vector<std::uint32_t>& pixels);

} // namespace HV50
