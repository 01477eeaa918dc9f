/*
 * Checks a scene's layer names and its level script's text against each other and returns what is
 * wrong as messages; an empty list means nothing was found. LintPictureGames runs the scene rules
 * first, then loads the script and hands its text to the level rules, appending their errors. The
 * script is searched with regular expressions, not executed, so only literal values written as
 * name = value are seen. No state is kept between calls, and the checks go on after an error so
 * that one run reports as many as it can.
 */
#include "tools/demogen/PictureGameLint.h"

#include "game/adventure/SceneObjectFactory.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace HV50
{

namespace
{

bool IsKeyLayer(const std::string& name)
{
    return name.rfind("pick-", 0) == 0 && name.find("key") != std::string::npos;
}

// Call it only for names IsKeyLayer accepts: that guarantees the five characters of "pick-" and a
// "key" after them, without which the replace would throw. "pick-key3" becomes "req-key3", then
// "req-lock3".
std::string LockOf(const std::string& key)
{
    std::string lock = "req-" + key.substr(5);
    lock.replace(lock.find("key"), 3, "lock");
    return lock;
}

// The number the game reads from a key's name: from its first digit; 0 without one.
int KeyNumber(const std::string& key)
{
    const std::size_t digit = key.find_first_of("0123456789");
    return digit == std::string::npos ? 0 : std::atoi(key.c_str() + digit);
}

// Takes the first match and strips the quotes from a string. An expression or variable on the
// right gives nullopt, so the caller's default applies; of a decimal such as 22.5 only 22 is read.
// The key goes into the pattern unescaped, so it must be free of regex characters.
std::optional<std::string> Value(const std::string& script, const std::string& key)
{
    const std::regex pattern("\\b" + key + "\\s*=\\s*(\"[^\"]*\"|-?[0-9]+)");
    std::smatch match;
    if (!std::regex_search(script, match, pattern))
        return std::nullopt;
    std::string value = match[1];
    if (value.front() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// Matches the type name followed by an opening brace, as in Jigsaw { ... }; a mention without the
// brace does not count.
bool Uses(const std::string& script, const char* type)
{
    return std::regex_search(script, std::regex(std::string("\\b") + type + "\\s*\\{"));
}

// Spot the difference: a layer the game makes a pickable object is one half of a difference.
bool IsDifferenceLayer(const std::string& name)
{
    const SceneObjectKind* kind = FindSceneObjectKind(name.c_str());
    return kind && std::string(kind->className) == "qlCPickableObject";
}

// The other half's name: the last character turned into "b" when it is "a", else into "a".
std::string DifferencePartner(const std::string& name)
{
    return name.substr(0, name.size() - 1) + (name.back() == 'a' ? "b" : "a");
}

std::vector<std::string> LintDifferences(const SceneRecipe& recipe)
{
    std::vector<std::string> errors;
    std::set<std::string> names;
    // All names are collected first because a partner may stand before or after its layer.
    for (const SceneLayerRecipe& layer : recipe.layers)
        names.insert(layer.name);
    for (const SceneLayerRecipe& layer : recipe.layers)
    {
        if (IsDifferenceLayer(layer.name) && names.count(DifferencePartner(layer.name)) == 0)
            errors.push_back(recipe.source + ":" + std::to_string(layer.line) + ": " + layer.name + ": no layer " +
                             DifferencePartner(layer.name) + "; a difference needs both its layers");
    }
    return errors;
}

} // namespace

std::vector<std::string> LintPictureGameScene(const SceneRecipe& recipe)
{
    std::vector<std::string> errors;
    std::map<std::string, int> locks;
    for (const SceneLayerRecipe& layer : recipe.layers)
        ++locks[layer.name];
    for (const SceneLayerRecipe& layer : recipe.layers)
    {
        if (!IsKeyLayer(layer.name))
            continue;
        // A name that no layer has is inserted here with count 0, so a missing lock and a
        // duplicated one fail the same test.
        const int count = locks[LockOf(layer.name)];
        if (count != 1)
            errors.push_back(recipe.source + ":" + std::to_string(layer.line) + ": " + layer.name + ": " +
                             std::to_string(count) + " layers " + LockOf(layer.name) + "; a key needs exactly one lock");
    }
    return errors;
}

std::vector<std::string> LintPictureGameLevel(const SceneRecipe& recipe, const std::string& script,
                                              const std::string& source, const std::string& demoFolder)
{
    std::vector<std::string> errors;
    if (Uses(script, "GridRotateChain"))
    {
        // A script without a literal angle is checked as 90 and passes, whereas a missing xRange
        // or yRange below counts as 0 and is reported.
        const int angle = std::atoi(Value(script, "angle").value_or("90").c_str());
        if (angle < 1 || angle > 360)
            errors.push_back(source + ": angle " + std::to_string(angle) + " must lie from 1 to 360 degrees");
    }
    if (Uses(script, "Jigsaw"))
    {
        for (const char* key : {"xRange", "yRange"})
            if (std::atoi(Value(script, key).value_or("0").c_str()) < 1)
                errors.push_back(source + ": " + key + " must be at least 1");
    }
    if (Uses(script, "MemoryGame"))
    {
        const std::string prefix = Value(script, "unlockAnim").value_or("");
        std::vector<std::string> missing;
        int keys = 0;
        for (const SceneLayerRecipe& layer : recipe.layers)
        {
            if (!IsKeyLayer(layer.name))
                continue;
            ++keys;
            // With the prefix "open", the layer "pick-key3" needs open3.xml, looked up relative to
            // the demo folder.
            const std::string file = prefix + std::to_string(KeyNumber(layer.name)) + ".xml";
            if (prefix.empty() || !std::filesystem::exists(std::filesystem::path(demoFolder) / file))
                missing.push_back(file);
        }
        // With three keys, one missing file is an error, but three missing files mean the level
        // has no unlock animations, which is allowed. An empty prefix counts every file as missing
        // and so passes too.
        if (!missing.empty() && static_cast<int>(missing.size()) != keys)
            errors.push_back(source + ": unlock animations for some keys only; missing " + missing.front());
    }
    if (Uses(script, "SpotTheDiff"))
    {
        const std::vector<std::string> differences = LintDifferences(recipe);
        errors.insert(errors.end(), differences.begin(), differences.end());
    }
    return errors;
}

std::vector<std::string> LintPictureGames(const SceneRecipe& recipe, const std::string& descriptionFolder)
{
    std::vector<std::string> errors = LintPictureGameScene(recipe);
    // The description folder must come without a trailing separator, or parent_path would strip
    // only that and stay in the same folder.
    const std::filesystem::path demo = std::filesystem::path(descriptionFolder).parent_path();
    const std::filesystem::path level =
        demo / "scripts" / "levels" / (std::filesystem::path(recipe.source).stem().string() + ".lua");
    std::ifstream in(level);
    // A scene without a readable level script still reports its scene errors.
    if (!in)
        return errors;
    std::ostringstream script;
    script << in.rdbuf();
    const std::vector<std::string> more = LintPictureGameLevel(recipe, script.str(), level.string(), demo.string());
    errors.insert(errors.end(), more.begin(), more.end());
    return errors;
}

} // namespace HV50
