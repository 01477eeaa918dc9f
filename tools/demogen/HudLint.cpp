/*
 * Reports findable objects that a hidden object level places under its HUD, where the band would
 * cover them. LintHudCover finds the level's script and the HUD's script beside the description
 * folder, HudBandTop reads the band's y from the latter, and LintHudCoverScene compares the layers
 * with it. An empty list means there is nothing to report.
 */
#include "tools/demogen/HudLint.h"

#include "game/adventure/SceneObjectFactory.h"
#include "game/adventure/qlCPickableObject.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace HV50
{

namespace
{

// An unreadable file gives an empty text, which the callers then treat as a script without a
// match.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    return text.str();
}

// Asks a temporary object made from the layer's name; a name that yields no object counts as not
// findable.
bool IsFindable(const SceneLayerRecipe& layer, int subScene)
{
    const std::unique_ptr<qlCPickableObject> object =
        CreateSceneObject(TString(layer.name.c_str()), nullptr, static_cast<std::uint16_t>(subScene));
    return object && object->IsFindable();
}

} // namespace

int HudBandTop(const std::string& hudScript)
{
    // The y must follow the name, with no closing brace between them.
    std::smatch match;
    // The Bitmap's table from its name to its closing brace.
    if (!std::regex_search(hudScript, match, std::regex("name\\s*=\\s*[\"']hudBand[\"'][^}]*\\by\\s*=\\s*(-?[0-9]+)")))
        return -1;
    return std::stoi(match[1]);
}

std::vector<std::string> LintHudCoverScene(const SceneRecipe& recipe, int hudTop)
{
    std::vector<std::string> errors;
    const std::vector<int> subScenes = LayerSubScenes(recipe);
    for (std::size_t i = 0; i < recipe.layers.size(); ++i)
    {
        const SceneLayerRecipe& layer = recipe.layers[i];
        // The bottom edge is exclusive: y 600 with height 40 passes a HUD at 640, height 41 does
        // not.
        if (layer.y + layer.height > hudTop && IsFindable(layer, subScenes[i]))
            errors.push_back(recipe.source + ":" + std::to_string(layer.line) + ": " + layer.name +
                             ": reaches down to y " + std::to_string(layer.y + layer.height) +
                             ", under the HUD from y " + std::to_string(hudTop) + "; nobody could click it there");
    }
    return errors;
}

std::vector<std::string> LintHudCover(const SceneRecipe& recipe, const std::string& descriptionFolder)
{
    // The folder is expected without a trailing separator, since parent_path would then only strip
    // that.
    const std::filesystem::path scripts = std::filesystem::path(descriptionFolder).parent_path() / "scripts";
    const std::filesystem::path level =
        scripts / "levels" / (std::filesystem::path(recipe.source).stem().string() + ".lua");
    if (!std::regex_search(ReadText(level), std::regex("\\bHiddenObjectGame\\s*\\{")))
        return {};
    const std::filesystem::path hud = scripts / "hiddenGUI.lua";
    const int top = HudBandTop(ReadText(hud));
    if (top < 0)
        return {hud.string() + ": no Bitmap \"hudBand\" with its y; the HUD's top is unknown"};
    return LintHudCoverScene(recipe, top);
}

} // namespace HV50
