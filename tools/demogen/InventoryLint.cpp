/*
 * Checks the names of a scene's inventory layers against the level script that plays the scene.
 * LintInventory finds and reads the script, then hands its text to LintInventoryScene, which needs
 * no files of its own. That function first gathers the last segments of the "pre-" masks, then
 * tests each item and list mask against them and the script. The result is a list of messages,
 * empty when the scene passes.
 */
#include "tools/demogen/InventoryLint.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace HV50
{

namespace
{

// The name without a leading act segment ("act1-pre-oilcan-hinge" gives "pre-oilcan-hinge").
std::string WithoutActSegment(const std::string& name)
{
    if (name.rfind("act", 0) == 0 && name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[3])) &&
        name.find('-') != std::string::npos)
        return name.substr(name.find('-') + 1);
    return name;
}

std::string LastSegment(const std::string& name)
{
    // Without a dash rfind gives npos, and adding 1 wraps to 0, so the whole name comes back.
    return name.substr(name.rfind('-') + 1);
}

// Whether the text splits whole into the segments, any of them any number of times.
bool MadeOf(const std::string& text, const std::set<std::string>& segments)
{
    // reachable[n] means the first n characters split into segments. For "hingeoil" with "hinge"
    // and "oil", position 0 marks 5 and 5 marks 8, the end.
    std::vector<bool> reachable(text.size() + 1, false);
    reachable[0] = true;
    for (std::size_t at = 0; at < text.size(); ++at)
    {
        if (!reachable[at])
            continue;
        for (const std::string& segment : segments)
            if (!segment.empty() && text.compare(at, segment.size(), segment) == 0)
                reachable[at + segment.size()] = true;
    }
    return reachable[text.size()];
}

} // namespace

std::vector<std::string> LintInventoryScene(const SceneRecipe& recipe, const std::string& script,
                                            const std::string& source)
{
    std::vector<std::string> errors;
    std::set<std::string> masks;
    // A pass of its own, since a list mask may stand before the "pre-" masks it needs.
    for (const SceneLayerRecipe& layer : recipe.layers)
        if (WithoutActSegment(layer.name).rfind("pre-", 0) == 0)
            masks.insert(LastSegment(layer.name));
    for (const SceneLayerRecipe& layer : recipe.layers)
    {
        const std::string name = WithoutActSegment(layer.name);
        const std::string at = recipe.source + ":" + std::to_string(layer.line) + ": " + layer.name + ": ";
        if (name.rfind("inv-", 0) == 0)
        {
            // "inv-gear-left" gives "gear". "inv-gear" gives it too, but has no part name and
            // passes the test below.
            const std::string group = name.substr(4, name.find('-', 4) - 4);
            if (!group.empty() && group[0] == 'g' && name.find('-', 4) != std::string::npos)
                errors.push_back(at + "an item of a group beginning with \"g\" combines into an item without a picture");
        }
        if (name.rfind("mmask-", 0) != 0)
            continue;
        const std::string list = LastSegment(name);
        std::smatch match;
        if (!std::regex_search(script, match, std::regex("\\b" + list + "\\s*=\\s*\"([^\"]*)\"")))
        {
            errors.push_back(at + "no trigger text \"" + list + "\" in " + source);
            continue;
        }
        const std::string triggers = match[1];
        // Empty text is tested apart, because MadeOf accepts it.
        if (triggers.find(',') != std::string::npos)
            errors.push_back(at + "the trigger text \"" + triggers + "\" holds a comma, which no mask ever clears");
        else if (triggers.empty() || !MadeOf(triggers, masks))
            errors.push_back(at + "the trigger text \"" + triggers +
                             "\" is not made of the last name segments of the scene's \"pre-\" masks");
    }
    return errors;
}

std::vector<std::string> LintInventory(const SceneRecipe& recipe, const std::string& descriptionFolder)
{
    const std::filesystem::path level = std::filesystem::path(descriptionFolder).parent_path() / "scripts" /
                                        "levels" / (std::filesystem::path(recipe.source).stem().string() + ".lua");
    std::ifstream in(level);
    std::ostringstream script;
    // An unreadable script leaves the text empty, so each list mask then reports its missing
    // trigger.
    if (in)
        script << in.rdbuf();
    return LintInventoryScene(recipe, script.str(), level.string());
}

} // namespace HV50
