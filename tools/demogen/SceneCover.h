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
//  - an object's pixels under a plain layer above it (clutter shown whenever the object is) are
//    cleared where that layer is solid, so a click on the clutter does not find the object and a
//    click on what shows of it does; the thin strands of a net or of straw stay clickable through;
//  - a mask ("pre-", "mmask-") hides the plain layers below it (what stands ready for the moment
//    it goes): where it is see-through over one of them, it shows the sub-scene's background.
// Layers of different acts never meet, as they are never shown together.
void SettleSceneCover(const SceneRecipe& recipe, LayerPixels& pixels);

// What a player sees of each object: its pixels under any opaque pixel of a plain layer above it
// that is shown with it cleared.
LayerPixels WhatShows(const SceneRecipe& recipe, LayerPixels pixels);

// Objects of which less than half shows: nobody could read what they are.
std::vector<std::string> LintHiddenObjects(const SceneRecipe& recipe, const LayerPixels& drawn,
                                           const LayerPixels& shown);

// Objects waiting under a mask ("pre-", "mmask-") for its clearing that show past its edge
// before it goes, from what shows of the settled scene: most of such an object lies under the
// mask, and all of it must.
std::vector<std::string> LintPeekingUnderMasks(const SceneRecipe& recipe, const LayerPixels& shown);

} // namespace HV50
