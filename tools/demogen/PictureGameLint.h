#pragma once

#include "tools/demogen/LayeredScenes.h"

#include <string>
#include <vector>

namespace HV50
{

// The picture mini-games' rules on a scene and on the level script that plays it, the level of
// the same name in scripts/levels of the demo folder:
// - every key layer ("pick-" with "key" in its name) has exactly one lock ("req-" with the first
//   "key" turned into "lock");
// - a lock-and-key level has unlock animation files for every key or for none;
// - a jigsaw level's xRange and yRange are at least 1;
// - a rotation chain's angle lies from 1 to 360 degrees;
// - in a spot-the-difference level every "pick-" layer has its partner, the layer whose name ends
//   in "b" for one ending in "a" and in "a" otherwise.
std::vector<std::string> LintPictureGameScene(const SceneRecipe& recipe);
// The level rules; script is the level script's text, read from source.
std::vector<std::string> LintPictureGameLevel(const SceneRecipe& recipe, const std::string& script,
                                              const std::string& source, const std::string& demoFolder);
// Both for the scene, with the level script found beside the description folder (none: only the
// scene's rules).
std::vector<std::string> LintPictureGames(const SceneRecipe& recipe, const std::string& descriptionFolder);

} // namespace HV50
