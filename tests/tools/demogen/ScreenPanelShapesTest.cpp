#include "tools/demogen/DemoShapes.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

constexpr std::uint32_t kFill = 0xff1e2a48;
constexpr std::uint32_t kEdge = 0xffc8a050;

std::uint32_t At(const std::vector<std::uint32_t>& pixels, int width, int x, int y)
{
    return pixels[static_cast<std::size_t>(y) * width + x];
}

// A panel is drawn at the size asked for: its rounded corners let what lies below show, its frame
// is the edge colour all round, and inside it the fill darkens downwards, opaque throughout.
TEST(ScreenPanelShapesTest, APanelIsFramedRoundedAndOpaqueInside)
{
    struct Size
    {
        int width;
        int height;
    };
    for (const Size size : {Size{520, 420}, Size{832, 136}, Size{400, 120}})
    {
        std::vector<std::uint32_t> pixels;
        ASSERT_TRUE(DrawDemoShape("panel", size.width, size.height, kFill, kEdge, pixels));
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(size.width) * size.height);
        const int w = size.width, h = size.height;
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
            EXPECT_EQ(At(pixels, w, x, y) >> 24, 0u) << "corner " << x << "," << y << " of " << w << "x" << h;
        for (const auto& [x, y] : {std::pair{w / 2, 1}, std::pair{w / 2, h - 2}, std::pair{1, h / 2}, std::pair{w - 2, h / 2}})
            EXPECT_EQ(At(pixels, w, x, y), kEdge) << "frame at " << x << "," << y << " of " << w << "x" << h;
        std::size_t clear = 0;
        for (int y = 8; y < h - 8; ++y)
            for (int x = 8; x < w - 8; ++x)
                clear += (At(pixels, w, x, y) >> 24) != 0xff ? 1 : 0;
        EXPECT_EQ(clear, 0u) << w << "x" << h;
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(static_cast<int>((At(pixels, w, w / 2, 8) >> shift) & 0xff), static_cast<int>((kFill >> shift) & 0xff), 8)
                << "the fill colour at the top";
        EXPECT_LT(At(pixels, w, w / 2, h - 9) & 0xff, At(pixels, w, w / 2, 8) & 0xff) << "darker at the bottom";
    }
}

// The screens' own backgrounds leave nothing of what lies below them to show.
TEST(ScreenPanelShapesTest, TheBackgroundsAreOpaqueEverywhere)
{
    for (const char* shape : {"planks", "dawnsea"})
    {
        std::vector<std::uint32_t> pixels;
        ASSERT_TRUE(DrawDemoShape(shape, 256, 192, 0xff3c4250, 0xff1a1d24, pixels)) << shape;
        std::size_t clear = 0;
        for (const std::uint32_t pixel : pixels)
            clear += (pixel >> 24) != 0xff ? 1 : 0;
        EXPECT_EQ(clear, 0u) << shape;
        EXPECT_NE(pixels.front(), pixels[pixels.size() / 2]) << shape << " is more than one colour";
    }
}

} // namespace
} // namespace HV50
