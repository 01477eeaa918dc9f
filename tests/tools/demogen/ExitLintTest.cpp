/*
 * Checks the lint that ties a scene's exit layers to the keys of its level script. One test feeds
 * LintExits a parsed scene, a script text and a string table directly; the other lays out a small
 * demo folder on disk and lets LintSceneExits find the script and strings by itself. Both join the
 * errors into one text and search it for a fragment, so the wording quoted here must change
 * together with the lint's messages.
 */
#include "tools/demogen/ExitLint.h"
#include "tests/tools/demogen/SceneRecipeText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace HV50
{
namespace
{

TEST(ExitLintTest, EveryExitNeedsItsLevelKeyAndALevelWithoutEnd)
{
    // Only navE-garden has a text here, so it needs the key front_door, while the other exits fall
    // back on the last part of their layer name.
    const std::map<std::string, std::string> strings = {{"navE-garden", "front door"}};
    struct Case
    {
        const char* layer;
        const char* script;
        const char* error; // null: no error
    };
    const Case cases[] = {
        {"act2-navN-gallery", R"(gallery = "scripts/levels/paintings.lua")", nullptr},
        {"act2-navN-gallery", R"(galleryX = "scripts/levels/paintings.lua")", "level key \"gallery\" is not set"},
        {"navN-old_pier", R"(old_pier = "scripts/levels/pier.lua")", nullptr},
        // The string's text names the key, blanks as "_".
        {"navE-garden", R"(front_door = "scripts/levels/garden.lua")", nullptr},
        {"navE-garden", R"(garden = "scripts/levels/garden.lua")", "level key \"front_door\" is not set"},
        {"navSW-cellar", R"(cellar = "scripts/levels/cellarEnd.lua")", "holds \"End\""},
        // Not an exit.
        {"pick-navy_cap", "", nullptr},
    };
    for (const Case& c : cases)
    {
        // The layer gets the same box in each case, so name and script alone decide the outcome.
        const std::string errors =
            JoinedErrors(LintExits(ParseSplitScene(std::string("layer ") + c.layer + " 0 0 8 8 box 101010 202020\n"), c.script,
                             "t.lua", strings));
        if (c.error)
            EXPECT_NE(errors.find(c.error), std::string::npos) << c.layer << " / " << c.script << ": " << errors;
        else
            EXPECT_EQ(errors, "") << c.layer << " / " << c.script;
    }
}

TEST(ExitLintTest, ReadsTheLevelScriptAndStringsBesideTheScenes)
{
    // LintSceneExits is given the scenes folder alone, so strings.xml and scripts/levels must lie
    // beside that folder under one parent.
    const std::filesystem::path demo = std::filesystem::temp_directory_path() / "exit-lint-demo";
    std::filesystem::remove_all(demo);
    std::filesystem::create_directories(demo / "scenes");
    std::filesystem::create_directories(demo / "scripts" / "levels");
    std::ofstream(demo / "strings.xml")
        << "<Workbook><Worksheet><Table>\n"
           "   <Row><Cell><Data>navN-stairs</Data></Cell><Cell><Data>upper hall</Data></Cell></Row>\n"
           "</Table></Worksheet></Workbook>\n";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the lint reads it. The key stairs would fit the layer name, but strings.xml calls
    // this exit "upper hall".
    std::ofstream(demo / "scripts" / "levels" / "t.lua") << "HiddenObjectGame{ stairs = \"scripts/levels/up.lua\" }\n";
    const SceneRecipe recipe = ParseSplitScene("layer navN-stairs 0 0 8 8 box 101010 202020\n");
    const std::string errors = JoinedErrors(LintSceneExits(recipe, (demo / "scenes").string()));
    EXPECT_NE(errors.find("level key \"upper_hall\" is not set in"), std::string::npos) << errors;
    std::ofstream(demo / "scripts" / "levels" / "t.lua") << "HiddenObjectGame{ upper_hall = \"scripts/levels/up.lua\" }\n";
    EXPECT_EQ(JoinedErrors(LintSceneExits(recipe, (demo / "scenes").string())), "");
    std::filesystem::remove_all(demo);
}

} // namespace
} // namespace HV50
