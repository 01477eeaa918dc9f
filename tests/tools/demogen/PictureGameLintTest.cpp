/*
 * Tests the lint and the drawn shapes of the picture mini-games. The lint tests cover three rules:
 * keys and locks must pair up, level settings must lie in their ranges, and unlock animations must
 * exist for all keys or for none. The shape test draws into pixel vectors and reads single points,
 * indexed as y * width + x.
 */
#include "tools/demogen/PictureGameLint.h"
#include "tests/tools/demogen/SceneRecipeText.h"
#include "tools/demogen/PictureGameShapes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace HV50
{
namespace
{

TEST(PictureGameLintTest, EveryKeyNeedsExactlyOneLock)
{
    const char* key = "layer pick-key1 0 0 8 8 key1 101010 202020\n";
    const char* lock = "layer req-lock1 0 0 8 8 lock1 101010 202020\n";
    EXPECT_TRUE(LintPictureGameScene(ParseSplitScene(std::string(key) + lock)).empty());
    // The message counts the matching locks, so none and two are told apart.
    EXPECT_NE(JoinedErrors(LintPictureGameScene(ParseSplitScene(key))).find("0 layers req-lock1"), std::string::npos);
    EXPECT_NE(JoinedErrors(LintPictureGameScene(ParseSplitScene(std::string(key) + lock + lock))).find("2 layers req-lock1"),
              std::string::npos);
}

TEST(PictureGameLintTest, LevelKeysOutsideTheirRangesFail)
{
    // A scene without added layers, so that the errors can come just from the script's settings.
    const SceneRecipe none = ParseSplitScene("");
    struct Case
    {
        const char* script;
        const char* error;
    };
    // A missing angle is accepted, but a missing yRange fails like one below 1. A Jigsaw therefore
    // needs both ranges, while GridRotateChain may leave its angle out.
    const Case cases[] = {
        {"GridRotateChain{ angle = 90 }", nullptr},
        {"GridRotateChain{ neighbour = 1 }", nullptr},
        {"GridRotateChain{ angle = 400 }", "angle 400 must lie from 1 to 360"},
        {"GridRotateChain{ angle = -90 }", "angle -90 must lie"},
        {"Jigsaw{ xRange = 100, yRange = 1 }", nullptr},
        {"Jigsaw{ xRange = 100 }", "yRange must be at least 1"},
        {"Jigsaw{ xRange = 0, yRange = 5 }", "xRange must be at least 1"},
    };
    for (const Case& c : cases)
    {
        const std::string errors = JoinedErrors(LintPictureGameLevel(none, c.script, "t.lua", "."));
        if (c.error)
            EXPECT_NE(errors.find(c.error), std::string::npos) << c.script << "\n" << errors;
        else
            EXPECT_TRUE(errors.empty()) << c.script << "\n" << errors;
    }
}

TEST(PictureGameLintTest, UnlockAnimationsForEveryKeyOrNone)
{
    const std::filesystem::path demo = std::filesystem::temp_directory_path() / "picture-game-lint";
    // Clears what an aborted earlier run may have left; a stray u1.xml would break the first
    // expectation.
    std::filesystem::remove_all(demo);
    std::filesystem::create_directories(demo / "anims");
    const SceneRecipe chest = ParseSplitScene("layer pick-key1 0 0 8 8 key1 101010 202020\n"
                                    "layer pick-key2 0 0 8 8 key2 101010 202020\n"
                                    "layer req-lock1 0 0 8 8 lock1 101010 202020\n"
                                    "layer req-lock2 0 0 8 8 lock2 101010 202020\n");
    // The setting is a prefix: the key's number and ".xml" are added to it, so key 2 needs
    // anims/u2.xml.
    const std::string script = "MemoryGame{ unlockAnim = \"anims/u\" }";
    EXPECT_TRUE(LintPictureGameLevel(chest, script, "chest.lua", demo.string()).empty()) << "none";
    // One file is enough to turn the rule on, and from then on the second key's file is missed.
    std::ofstream(demo / "anims" / "u1.xml") << "<sequence/>";
    EXPECT_NE(JoinedErrors(LintPictureGameLevel(chest, script, "chest.lua", demo.string())).find("missing anims/u2.xml"),
              std::string::npos);
    std::ofstream(demo / "anims" / "u2.xml") << "<sequence/>";
    EXPECT_TRUE(LintPictureGameLevel(chest, script, "chest.lua", demo.string()).empty()) << "every key";
    std::filesystem::remove_all(demo);
}

TEST(PictureGameShapesTest, GearsShowTheirMarkUpAndKeysTheirNumber)
{
    std::vector<std::uint32_t> gear;
    ASSERT_TRUE(DrawPictureGameShape("gear", 100, 100, 0xff808080, 0xff404040, gear));
    EXPECT_EQ(gear[0], 0u) << "transparent outside";
    // Column 50 of row 25 lies halfway between the gear's middle and its top edge; row 75 is the
    // matching point below.
    EXPECT_EQ(gear[25 * 100 + 50], 0xfffff4c0u) << "the mark above the hub";
    EXPECT_NE(gear[75 * 100 + 50], 0xfffff4c0u) << "and none below it";

    std::vector<std::uint32_t> one, two;
    ASSERT_TRUE(DrawPictureGameShape("key1", 60, 150, 0xffd8b050, 0xff7a5a20, one));
    ASSERT_TRUE(DrawPictureGameShape("key2", 60, 150, 0xffd8b050, 0xff7a5a20, two));
    EXPECT_NE(one, two);
    std::vector<std::uint32_t> piece;
    // The name gives column 1, row 0 of a grid of 3 by 2 pieces. Pixel 0 is sampled at its centre,
    // so across the photograph it lies at (1 + 0.5 / 30) / 3, about 0.339, and down it at (0.5 /
    // 40) / 2 = 0.00625.
    ASSERT_TRUE(DrawPictureGameShape("photo-1-0-3-2", 30, 40, 0, 0, piece));
    EXPECT_EQ(piece[0], KeeperPhotograph((1 + 0.5f / 30) / 3, (0.5f / 40) / 2));
    // Columns count from 0, so column 3 of 3 does not exist. "keyring" is refused as well: it
    // starts like a key's name but has no number.
    EXPECT_FALSE(DrawPictureGameShape("photo-3-0-3-2", 30, 40, 0, 0, piece));
    EXPECT_FALSE(DrawPictureGameShape("keyring", 30, 40, 0, 0, piece));
}

} // namespace
} // namespace HV50
