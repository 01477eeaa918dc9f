#pragma once

#include "tools/demogen/LayeredScenes.h"

#include <string>
#include <vector>

namespace HV50
{

// The inventory rules on a scene and on the level script that plays it (the level of the same
// name in scripts/levels of the demo folder):
// - every list mask ("mmask-") finds its trigger text in the script under its list name (its last
//   name segment); the text holds no "," (the game would wait for the comma too) and is made of
//   nothing but the last name segments of the scene's "pre-" masks, as the game clears them;
// - no item ("inv-") of a group whose name begins with "g" has a part name: the game combines
//   such items without a partner name and the combined item has no picture.
std::vector<std::string> LintInventoryScene(const SceneRecipe& recipe, const std::string& script,
                                            const std::string& source);
// Both for the scene, with the level script found beside the description folder; a scene with
// list masks and no level script fails.
std::vector<std::string> LintInventory(const SceneRecipe& recipe, const std::string& descriptionFolder);

} // namespace HV50
