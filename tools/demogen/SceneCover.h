#pragma once

#include "tools/demogen/LayeredScenes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace HV50
{

// The layers' pixels as drawn, one picture per layer of the recipe, each of the layer's size.
using LayerPixels = std::vector<std::vector<std::uint32_t>>;

// Makes each layer's picture hold what a player sees of it, for the game's pixel-exact hit test:
//  - an object's pixels under an opaque pixel of a plain layer above it (clutter shown whenever the
//    object is) are cleared, so a click on the clutter does not find the object and a click on
//    what shows of it does;
//  - a mask ("pre-", "mmask-") hides the plain layers below it (what stands ready for the moment
//    it goes): where it is see-through over one of them, it shows the sub-scene's background.
// Layers of different acts never meet, as they are never shown together.
void SettleSceneCover(const SceneRecipe& recipe, LayerPixels& pixels);

// Objects of which less than a third shows once the cover is settled: nobody could find them.
std::vector<std::string> LintHiddenObjects(const SceneRecipe& recipe, const LayerPixels& drawn,
                                           const LayerPixels& settled);

// Objects waiting under a mask ("pre-", "mmask-") for its clearing that show past its edge
// before it goes: most of what shows of such an object, once the cover is settled, lies under the
// mask, and all of it must.
std::vector<std::string> LintPeekingUnderMasks(const SceneRecipe& recipe, const LayerPixels& settled);

} // namespace HV50
