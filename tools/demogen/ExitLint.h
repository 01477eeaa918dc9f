#pragma once

#include "tools/demogen/LayeredScenes.h"

#include <map>
#include <string>
#include <vector>

namespace HV50
{

// The demo's texts by key, as demo/strings.xml lists them; empty when the file cannot be read.
std::map<std::string, std::string> ReadDemoStrings(const std::string& path);

// The exits' rules on a scene and the level script that plays it (script, read from source):
// - every exit layer's level key, its list text (the string of its name, else its last segment)
//   with blanks as "_", is set in the level table;
// - the level it names holds no "End": an exit's saved record runs up to the next "End".
std::vector<std::string> LintExits(const SceneRecipe& recipe, const std::string& script, const std::string& source,
                                   const std::map<std::string, std::string>& strings);
// Both for the scene, with the level script and strings.xml found beside the description folder;
// a scene without exits or without a level script of its name is not checked.
std::vector<std::string> LintSceneExits(const SceneRecipe& recipe, const std::string& descriptionFolder);

} // namespace HV50
