#include "tools/demogen/DemoShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace HV50
{
namespace
{

// The scene's hit test is pixel-exact: a shape a player clicks in its middle must be opaque there,
// or the click falls through to the wall behind it.
TEST(SolidMiddlesTest, GearsAndTheRopeCoilAreOpaqueAllAroundTheirMiddle)
{
    for (const char* shape : {"gear", "rope"})
    {
        std::vector<std::uint32_t> pixels;
        ASSERT_TRUE(DrawDemoShape(shape, 100, 100, 0xffb08a3a, 0xff5a4020, pixels)) << shape;
        int holes = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (std::hypot(x - 49.5, y - 49.5) < 30.0 && (pixels[y * 100 + x] >> 24) != 0xff)
                    ++holes;
        EXPECT_EQ(holes, 0) << shape;
        EXPECT_EQ(pixels[0] >> 24, 0u) << shape << ": transparent in its corner";
    }
}

// An empty ring and a pair of spectacles show next to nothing in their middle, yet every pixel
// there has the alpha the hit test finds (1 and up), faint enough to let the wall show through.
TEST(SolidMiddlesTest, TheEmptyLensFrameAndTheSpectaclesBridgeAreFoundByTheHitTest)
{
    struct Case
    {
        const char* shape;
        int width, height;
        int left, top, right, bottom; // the middle, which must hold no hole
    };
    for (const Case c : {Case{"lensframe", 100, 100, 30, 35, 70, 70}, Case{"spectacles", 90, 42, 38, 14, 52, 32}})
    {
        std::vector<std::uint32_t> pixels;
        ASSERT_TRUE(DrawDemoShape(c.shape, c.width, c.height, 0xffc89a40, 0xff5a3a10, pixels)) << c.shape;
        int holes = 0, faint = 0;
        for (int y = c.top; y < c.bottom; ++y)
            for (int x = c.left; x < c.right; ++x)
            {
                const std::uint32_t alpha = pixels[static_cast<std::size_t>(y) * c.width + x] >> 24;
                holes += alpha == 0 ? 1 : 0;
                faint += alpha > 0 && alpha < 0x40 ? 1 : 0;
            }
        EXPECT_EQ(holes, 0) << c.shape;
        EXPECT_GT(faint, 0) << c.shape << ": the middle is a veil, not a solid plate";
        EXPECT_EQ(pixels[0] >> 24, 0u) << c.shape << ": transparent in its corner";
    }
}

// Tools and instruments drawn in strokes leave gaps a player sees as part of them: between the
// pliers' handles, between the boots, inside the sextant's frame, between the dividers' legs. A
// click there must find them: every such point carries the faint veil, and the corners beside
// them stay clear.
TEST(SolidMiddlesTest, ThinAndGappedFindsAreFoundBetweenTheirParts)
{
    struct Case
    {
        const char* shape;
        int width, height;
        float u, v; // a point between two of its parts
    };
    for (const Case c : {Case{"pliers", 60, 100, 0.5f, 0.8f}, Case{"boots", 100, 100, 0.47f, 0.5f},
                         Case{"sextant", 90, 90, 0.36f, 0.5f}, Case{"dividers", 64, 90, 0.5f, 0.75f},
                         Case{"scissors", 70, 80, 0.5f, 0.8f}, Case{"hook", 56, 84, 0.45f, 0.7f}})
    {
        std::vector<std::uint32_t> pixels;
        ASSERT_TRUE(DrawDemoShape(c.shape, c.width, c.height, 0xffb8bcc0, 0xff3a3a40, pixels)) << c.shape;
        const int x = static_cast<int>(c.u * static_cast<float>(c.width));
        const int y = static_cast<int>(c.v * static_cast<float>(c.height));
        const std::uint32_t alpha = pixels[static_cast<std::size_t>(y) * c.width + x] >> 24;
        EXPECT_GT(alpha, 0u) << c.shape << " at " << x << "," << y;
        EXPECT_LT(alpha, 0x40u) << c.shape << " at " << x << "," << y << ": a veil, not paint";
        EXPECT_EQ(pixels[0] >> 24, 0u) << c.shape << ": transparent in its corner";
    }
}

} // namespace
} // namespace HV50
