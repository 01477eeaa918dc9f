#pragma once

#include "tools/demogen/LayeredScenes.h"

#include <string>
#include <vector>

namespace HV50
{

// The top of the HUD's band as the HUD script places it (its Bitmap "hudBand"); -1 without one.
int HudBandTop(const std::string& hudScript);

// The HUD's rule on a scene that a hidden-object level plays: every object the game counts as
// something to find (its kind's findable flag) lies wholly above the HUD's top, where neither the
// band nor the hint lamp covers it and a click on it reaches the scene.
std::vector<std::string> LintHudCoverScene(const SceneRecipe& recipe, int hudTop);

// Both for the scene, with the level script of its name and scripts/hiddenGUI.lua found beside the
// description folder; a scene that no hidden-object level plays is not checked.
std::vector<std::string> LintHudCover(const SceneRecipe& recipe, const std::string& descriptionFolder);

} // namespace HV50
