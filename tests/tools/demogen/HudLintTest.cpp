/*
 * Tests the lint that keeps things a player must find from reaching under the HUD.
 * LintHudCoverScene is first tried with a fixed HUD top, then HudBandTop reads that top from
 * script text, and at last LintHudCover joins the two by reading the level and HUD scripts around
 * a scenes folder. A layer's lower edge is y plus height, and it may equal the HUD's top but not
 * pass it.
 */
#include "tools/demogen/HudLint.h"

#include "tests/tools/demogen/SceneRecipeText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace HV50
{
namespace
{

TEST(HudLintTest, FindableObjectsReachingUnderTheHudFailTheScene)
{
    struct Case
    {
        const char* layer;
        bool refused;
    };
    // The HUD's top at y 40 of the 64 x 64 test canvas.
    for (const Case c : {
             Case{"layer pick-bell 0 20 8 20 box 101010 202020\n", false}, // ends on the HUD's top
             Case{"layer pick-bell 0 21 8 20 box 101010 202020\n", true},  // one row under it
             Case{"layer act1-inv-rope 30 50 8 8 box 101010 202020\n", true},
             Case{"layer key-brass_key 30 36 8 8 box 101010 202020\n", true},
             Case{"layer subH1-locker 0 10 20 40 box 101010 202020\n", true}, // a close-up to find
             Case{"layer sub0-back 0 50 8 8 box 101010 202020\n", false},     // a way back, not a find
             Case{"layer navN-stairs 0 50 8 8 box 101010 202020\n", false},
             Case{"layer shaft 0 50 64 8 box 101010 202020\n", false}, // scenery
         })
    {
        const std::string errors = JoinedErrors(LintHudCoverScene(ParseSplitScene(c.layer), 40));
        if (c.refused)
            EXPECT_NE(errors.find("t.scene:4: "), std::string::npos) << c.layer << errors;
        else
            EXPECT_EQ(errors, "") << c.layer;
    }
}

TEST(HudLintTest, ReadsTheBandsTopFromTheHudScriptAndChecksHiddenObjectLevelsOnly)
{
    EXPECT_EQ(HudBandTop("HiddenGUI{ Bitmap{name = \"hudBand\", image = \"b.png\", x = 0, y = 676, w = 1024} }"), 676);
    EXPECT_EQ(HudBandTop("Bitmap{name = 'hudBand', x = 0, y = 12}"), 12);
    // The y of another bitmap must not be taken for the band's; a band without its own y gives -1.
    EXPECT_EQ(HudBandTop("Bitmap{name = \"other\", y = 600}, Bitmap{name = \"hudBand\", x = 0}"), -1);

    const std::filesystem::path demo = std::filesystem::temp_directory_path() / "hud-lint-demo";
    std::filesystem::remove_all(demo);
    std::filesystem::create_directories(demo / "scenes");
    std::filesystem::create_directories(demo / "scripts" / "levels");
    // The bell's lower edge is 50 + 8 = 58, the number that the two band tops further down are set
    // against.
    const SceneRecipe recipe = ParseSplitScene("layer pick-bell 0 50 8 8 box 101010 202020\n");
    const std::string scenes = (demo / "scenes").string();
    std::ofstream(demo / "scripts" / "levels" / "t.lua") << "MemoryGame{ name = \"t\" }\n";
    EXPECT_EQ(JoinedErrors(LintHudCover(recipe, scenes)), "") << "a level without the HUD";
    // Opening the stream again replaces the old text. The level now has the HUD but hiddenGUI.lua
    // does not exist yet, and that must be reported, not passed over.
    std::ofstream(demo / "scripts" / "levels" / "t.lua") << "HiddenObjectGame{ name = \"t\" }\n";
    EXPECT_NE(JoinedErrors(LintHudCover(recipe, scenes)).find("the HUD's top is unknown"), std::string::npos);
    std::ofstream(demo / "scripts" / "hiddenGUI.lua") << "Bitmap{name = \"hudBand\", x = 0, y = 56}\n";
    EXPECT_NE(JoinedErrors(LintHudCover(recipe, scenes)).find("reaches down to y 58, under the HUD from y 56"),
              std::string::npos);
    // With the band starting at 58 the bell just touches it, which is accepted.
    std::ofstream(demo / "scripts" / "hiddenGUI.lua") << "Bitmap{name = \"hudBand\", x = 0, y = 58}\n";
    EXPECT_EQ(JoinedErrors(LintHudCover(recipe, scenes)), "");
    std::filesystem::remove_all(demo);
}

} // namespace
} // namespace HV50
