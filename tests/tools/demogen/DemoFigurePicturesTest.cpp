/*
 * Draws figure pictures from a kind and a line of arguments and checks them against the plain
 * shapes they are built from. A still figure must equal its shape pixel for pixel, and a swing
 * must begin with the whole shape and grow narrower frame by frame. Arguments that cannot be used
 * must give an empty vector, which is how a failure shows here.
 */
#include "tools/demogen/DemoFigurePictures.h"
#include "tools/demogen/DemoShapes.h"

#include <gtest/gtest.h>

#include <sstream>

namespace HV50
{
namespace
{

// Each call gets a stream of its own, so no words left over from one picture reach the next.
std::vector<std::uint32_t> Draw(const std::string& kind, int width, int height, const std::string& arguments)
{
    std::istringstream words(arguments);
    return DrawFigurePicture(kind, width, height, words);
}

// The columns of the frame that hold any opaque pixel.
int InkedColumns(const std::vector<std::uint32_t>& pixels, int width, int height, int left, int frameWidth)
{
    int columns = 0;
    for (int x = left; x < left + frameWidth; ++x)
        for (int y = 0; y < height; ++y)
            if ((pixels[static_cast<std::size_t>(y) * width + x] >> 24) != 0)
            {
                // One inked pixel settles the column; leaving the inner loop keeps it from being
                // counted again.
                ++columns;
                break;
            }
    return columns;
}

TEST(DemoFigurePicturesTest, AFigureIsTheSceneShapeAtThePicturesSize)
{
    std::vector<std::uint32_t> shape;
    ASSERT_TRUE(DrawDemoShape("hinge", 30, 56, 0xff8a4a2a, 0xff3a2410, shape));
    // The six-digit colours come out fully opaque: 8a4a2a must match the shape drawn with
    // 0xff8a4a2a.
    EXPECT_EQ(Draw("figure", 30, 56, "hinge 8a4a2a 3a2410"), shape);
}

TEST(DemoFigurePicturesTest, ASwingTurnsTheShapeAwayFrameByFrameUntilItIsGone)
{
    const std::vector<std::uint32_t> pixels = Draw("swing", 120, 40, "4 box 8a4a2a 3a2410");
    ASSERT_EQ(pixels.size(), 120u * 40u);
    std::vector<std::uint32_t> whole;
    ASSERT_TRUE(DrawDemoShape("box", 30, 40, 0xff8a4a2a, 0xff3a2410, whole));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(pixels[static_cast<std::size_t>(y) * 120 + x], whole[static_cast<std::size_t>(y) * 30 + x]);
    // cos 0, 30, 60 and 90 degrees of 30 columns.
    EXPECT_EQ(InkedColumns(pixels, 120, 40, 0, 30), 30);
    // 30 x cos 30 is 25.98, rounded to 26; at 60 degrees it is 15, and at 90 degrees nothing is
    // left to draw.
    EXPECT_EQ(InkedColumns(pixels, 120, 40, 30, 30), 26);
    EXPECT_EQ(InkedColumns(pixels, 120, 40, 60, 30), 15);
    EXPECT_EQ(InkedColumns(pixels, 120, 40, 90, 30), 0);
}

TEST(DemoFigurePicturesTest, BadArgumentsGiveNoPicture)
{
    // The cases are an unknown shape, a colour of five digits, a missing colour, no frames, 200
    // frames in a picture only 120 columns wide, a missing frame count and an unknown kind.
    for (const auto& [kind, arguments] : std::vector<std::pair<std::string, std::string>>{
             {"figure", "nosuchshape 101010 202020"},
             {"figure", "box 10101 202020"},
             {"figure", "box 101010"},
             {"swing", "0 box 101010 202020"},
             {"swing", "200 box 101010 202020"},
             {"swing", "box 101010 202020"},
             {"glass", "3 3"},
         })
        EXPECT_TRUE(Draw(kind, 120, 40, arguments).empty()) << kind << " " << arguments;
}

} // namespace
} // namespace HV50
