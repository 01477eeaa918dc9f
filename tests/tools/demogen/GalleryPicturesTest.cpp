/*
 * Tests the spot-the-difference level from its drawing code up to the finished demo scene. The
 * lint must demand both layers of a difference, the painting must change just within the square
 * listed for each change, and the wall and its patches must agree with BayPainting pixel by pixel.
 * Pictures are row-major vectors of 32-bit pixels with alpha in the top byte, so a point is read
 * at y * width + x. The last test reads the real scene file and therefore also fails when somebody
 * moves or renames a layer there.
 */
#include "tools/demogen/GalleryPictures.h"
#include "tests/tools/demogen/SceneRecipeText.h"

#include "tools/demogen/LayeredScenes.h"
#include "tools/demogen/PictureGameLint.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace HV50
{
namespace
{

std::string Layer(const std::string& name)
{
    return "layer " + name + " 0 0 8 8 box 101010 202020\n";
}

// Partners are matched by number and letter: diff1c beside diff1b still lacks diff1a. The Jigsaw
// case shows that a lone pick-diff layer is accepted when the script is not a SpotTheDiff level.
TEST(GalleryLintTest, EveryDifferenceNeedsBothItsLayers)
{
    struct Case
    {
        std::string layers;
        std::string script;
        // Null means that the case must give no error at all.
        const char* error;
    };
    const Case cases[] = {
        {Layer("pick-diff1a") + Layer("pick-diff1b"), "SpotTheDiff{}", nullptr},
        {Layer("pick-diff1a"), "SpotTheDiff{}", "pick-diff1a: no layer pick-diff1b"},
        {Layer("pick-diff1b"), "SpotTheDiff{}", "pick-diff1b: no layer pick-diff1a"},
        {Layer("pick-diff1c") + Layer("pick-diff1b"), "SpotTheDiff{}", "pick-diff1c: no layer pick-diff1a"},
        {Layer("frame") + Layer("pick-diff2a") + Layer("pick-diff2b"), "SpotTheDiff{}", nullptr},
        {Layer("pick-diff1a"), "Jigsaw{ xRange = 1, yRange = 1 }", nullptr},
    };
    for (const Case& c : cases)
    {
        std::string errors;
        for (const std::string& error : LintPictureGameLevel(ParseSplitScene(c.layers), c.script, "t.lua", "."))
            errors += error + "\n";
        if (c.error)
            EXPECT_NE(errors.find(c.error), std::string::npos) << c.layers << errors;
        else
            EXPECT_TRUE(errors.empty()) << c.layers << errors;
    }
}

TEST(GalleryPicturesTest, EachChangeStaysInsideItsSquareAndShows)
{
    for (int change = 1; change <= 5; ++change)
    {
        SCOPED_TRACE(change);
        // Changes count from 1 while the table counts from 0, and change 0 is the unaltered
        // painting.
        const int left = kBayChanges[change - 1][0];
        const int top = kBayChanges[change - 1][1];
        int changed = 0;
        int outside = 0;
        for (int y = 0; y < kBayHeight; ++y)
            for (int x = 0; x < kBayWidth; ++x)
            {
                if (BayPainting(x, y, change) == BayPainting(x, y, 0))
                    continue;
                const bool inside =
                    x >= left && x < left + kBayChangeSize && y >= top && y < top + kBayChangeSize;
                // The conditional picks which counter to raise, so each differing pixel lands in
                // exactly one of the two.
                ++(inside ? changed : outside);
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(changed, 60) << "too small to see";
    }
}

TEST(GalleryPicturesTest, TheWallHoldsBothCopiesUnchangedAndPatchesMatchThePainting)
{
    std::vector<std::uint32_t> wall;
    ASSERT_TRUE(DrawGalleryShape("gallery", 1024, 768, wall));
    // The two origins are x, y pairs of the copies on the wall. Adding the same painting point to
    // each shows that both copies hang there without any change.
    for (const int* origin : {kLeftPainting, kRightPainting})
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{250, 110}, std::pair{419, 314}})
            EXPECT_EQ(wall[static_cast<std::size_t>(origin[1] + y) * 1024 + origin[0] + x],
                      BayPainting(x, y, 0))
                << origin[0] << " " << x << "," << y;
    std::vector<std::uint32_t> patch;
    // The name carries the patch's left, top and change number. Its pixel 35, 35 is therefore
    // painting point 215 + 35 = 250, 75 + 35 = 110.
    ASSERT_TRUE(DrawGalleryShape("bay-215-75-4", 70, 70, patch));
    EXPECT_EQ(patch[35 * 70 + 35], BayPainting(250, 110, 4));
    // The patch would span x 400 to 469. The next two names fail for other reasons: there is no
    // change 6, and "bayside" starts like a patch but has no numbers.
    EXPECT_FALSE(DrawGalleryShape("bay-400-0-0", 70, 70, patch)) << "past the painting's edge";
    EXPECT_FALSE(DrawGalleryShape("bay-0-0-6", 70, 70, patch));
    EXPECT_FALSE(DrawGalleryShape("bayside", 70, 70, patch));
}

TEST(GalleryPicturesTest, TheMarksAreRowsOfFrames)
{
    std::vector<std::uint32_t> circle;
    // The stream supplies the frame count: 6 frames across 576 pixels are 96 wide each.
    std::istringstream six("6");
    ASSERT_TRUE(DrawGalleryPicture("diffcircle", six, 576, 96, circle));
    // Counts the pixels of one frame that are not fully zero, walking just that frame's 96 columns
    // of the strip.
    const auto ink = [&](int frame)
    {
        int count = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = frame * 96; x < frame * 96 + 96; ++x)
                count += circle[static_cast<std::size_t>(y) * 576 + x] != 0;
        return count;
    };
    for (int frame = 1; frame < 6; ++frame)
        EXPECT_GT(ink(frame), ink(frame - 1)) << "the ring grows round, frame " << frame;
    EXPECT_EQ(circle[48 * 576 + 48], 0u) << "clear inside";
    std::vector<std::uint32_t> cross;
    std::istringstream four("4");
    ASSERT_TRUE(DrawGalleryPicture("diffcross", four, 256, 64, cross));
    // Compares the alpha at the middle of the first frame, x 32, with that of the last, x 3 * 64 +
    // 32 = 224.
    EXPECT_GT(cross[32 * 256 + 32] >> 24, cross[32 * 256 + 3 * 64 + 32] >> 24) << "it fades";
    std::istringstream bad("5");
    EXPECT_FALSE(DrawGalleryPicture("diffcross", bad, 256, 64, cross))
        << "frames that do not divide the width";
}

// The level's scene: over each difference one layer shows the painting as it is and its partner
// the change, both over the same part of their copy.
TEST(GalleryPicturesTest, EachPairOfTheDemoSceneShowsOneChange)
{
    std::ifstream in(HV50_DEMO_FOLDER "/scenes/paintings.scene");
    SceneRecipe recipe;
    std::vector<std::string> errors;
    ASSERT_TRUE(ParseSceneRecipe(in, "paintings.scene", recipe, errors));
    EXPECT_TRUE(LintScene(recipe).empty());
    // Indexed by name so that partners can be fetched; if two layers shared a name, the later one
    // would replace the earlier.
    std::map<std::string, SceneLayerRecipe> layers;
    for (const SceneLayerRecipe& layer : recipe.layers)
        layers[layer.name] = layer;
    for (int n = 1; n <= 5; ++n)
    {
        SCOPED_TRACE(n);
        // A missing layer makes at() throw, which fails the test, where operator[] would quietly
        // supply an empty recipe.
        const SceneLayerRecipe a = layers.at("pick-diff" + std::to_string(n) + "a");
        const SceneLayerRecipe b = layers.at("pick-diff" + std::to_string(n) + "b");
        // Each layer is measured from the origin of its own copy, so equal offsets mean that both
        // cover the same part of the painting.
        EXPECT_EQ(a.x - kLeftPainting[0], b.x - kRightPainting[0]);
        EXPECT_EQ(a.y - kLeftPainting[1], b.y - kRightPainting[1]);
        std::vector<std::uint32_t> left, right;
        ASSERT_TRUE(DrawGalleryShape(a.shape, a.width, a.height, left));
        ASSERT_TRUE(DrawGalleryShape(b.shape, b.width, b.height, right));
        std::vector<std::uint32_t> wall;
        // Change 0 in the name asks for the unaltered painting at that offset, in the size of the
        // first layer.
        ASSERT_TRUE(DrawGalleryShape("bay-" + std::to_string(a.x - kLeftPainting[0]) + "-" +
                                         std::to_string(a.y - kLeftPainting[1]) + "-0",
                                     a.width, a.height, wall));
        // Together with the next check this means exactly one of the pair equals the plain
        // painting, since two different pictures cannot both match it.
        EXPECT_NE(left, right);
        EXPECT_TRUE(left == wall || right == wall) << "one of them is the painting as it hangs";
    }
}

} // namespace
} // namespace HV50
