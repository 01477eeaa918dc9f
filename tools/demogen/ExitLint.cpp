/*
 * Checks a scene's exit layers against the level script that plays it and gathers one message per
 * broken rule. LintSceneExits derives the script's path from the scene's source name, loads it and
 * the demo's strings, and hands both to LintExits. That turns each exit's layer name into a level
 * key and searches the script's text for its quoted value; the script is matched as text, not run.
 */
#include "tools/demogen/ExitLint.h"

#include "game/adventure/SceneObjectFactory.h"
#include "game/adventure/SceneObjectNames.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace HV50
{

namespace
{

std::string ReadText(const std::filesystem::path& path)
{
    // A file that can't be opened yields an empty string, so callers see no text rather than an
    // error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsExit(const std::string& layerName)
{
    const SceneObjectKind* kind = FindSceneObjectKind(layerName.c_str());
    return kind && std::string(kind->className) == "qlCNavigationObject";
}

// The key the game reads the exit's level from.
std::string LevelKey(const std::string& layerName, const std::map<std::string, std::string>& strings)
{
    const std::string name = StripActSegment(layerName.c_str()).c_str();
    const auto text = strings.find(name);
    std::string key = text != strings.end() ? text->second : MakeDefaultListName(name.c_str()).c_str();
    std::replace(key.begin(), key.end(), ' ', '_');
    return key;
}

} // namespace

std::map<std::string, std::string> ReadDemoStrings(const std::string& path)
{
    std::map<std::string, std::string> strings;
    static const std::regex row(R"(<Row><Cell><Data>([^<]*)</Data></Cell><Cell><Data>([^<]*)</Data></Cell></Row>)");
    // Kept in a named variable because the regex iterators point into it throughout the loop. When
    // a key is repeated, its last row wins.
    const std::string text = ReadText(path);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
        strings[(*it)[1]] = (*it)[2];
    return strings;
}

std::vector<std::string> LintExits(const SceneRecipe& recipe, const std::string& script, const std::string& source,
                                   const std::map<std::string, std::string>& strings)
{
    std::vector<std::string> errors;
    for (const SceneLayerRecipe& layer : recipe.layers)
    {
        if (!IsExit(layer.name))
            continue;
        const std::string at = recipe.source + ":" + std::to_string(layer.line) + ": " + layer.name + ": ";
        const std::string key = LevelKey(layer.name, strings);
        // The key is matched literally, so regex characters are escaped: "a.b" becomes "a\.b".
        const std::string literal = std::regex_replace(key, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
        std::smatch match;
        // The leading \b stops key "Pier" from matching inside "Old_Pier = ...". Only the first
        // match is judged, and an empty value passes.
        if (!std::regex_search(script, match, std::regex("\\b" + literal + "\\s*=\\s*\"([^\"]*)\"")))
            errors.push_back(at + "its level key \"" + key + "\" is not set in " + source);
        else if (match[1].str().find("End") != std::string::npos)
            errors.push_back(at + "the level \"" + match[1].str() +
                             "\" holds \"End\", which cuts the exit's saved record short");
    }
    return errors;
}

std::vector<std::string> LintSceneExits(const SceneRecipe& recipe, const std::string& descriptionFolder)
{
    // The folder needs no trailing slash: "demo/scenes" gives "demo", but "demo/scenes/" gives
    // "demo/scenes".
    const std::filesystem::path demo = std::filesystem::path(descriptionFolder).parent_path();
    const std::filesystem::path level =
        demo / "scripts" / "levels" / (std::filesystem::path(recipe.source).stem().string() + ".lua");
    // Without this return, the empty text would report every exit's key as unset.
    if (!std::filesystem::exists(level))
        return {};
    return LintExits(recipe, ReadText(level), level.string(), ReadDemoStrings((demo / "strings.xml").string()));
}

} // namespace HV50
