#include "tools/demogen/ChestLidPictures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace HV50
{
namespace
{

// The picture of demo/levelpictures.txt: the padlock's row, then four lid frames of 720 x 490, two
// to a row, each covering the chest from x 152 and y 30 on the screen.
constexpr int kWidth = 1440, kHeight = 1090;
constexpr int kFrameWidth = 720, kFrameHeight = 490, kFrameLeft = 152, kFrameTop = 30;

std::uint32_t FramePixel(const std::vector<std::uint32_t>& pixels, int frame, int screenX, int screenY)
{
    const int x = (frame % 2) * kFrameWidth + screenX - kFrameLeft;
    const int y = 110 + (frame / 2) * kFrameHeight + screenY - kFrameTop;
    return pixels[static_cast<std::size_t>(y) * kWidth + x];
}

// Each lid frame hides the shut chest drawn under it, and the lid rises above the chest's top as it
// opens: higher at the last frame than at the first.
TEST(ChestLidTest, EachFrameCoversTheShutChestAndTheLidRises)
{
    std::istringstream arguments("6 3 7a5230 4");
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(DrawOpeningChest("unlocklid", arguments, kWidth, kHeight, pixels));
    int highest[4] = {};
    for (int frame = 0; frame < 4; ++frame)
    {
        int holes = 0;
        for (int y = 120; y < 520; ++y)
            for (int x = 152; x < 872; ++x)
                holes += FramePixel(pixels, frame, x, y) >> 24 != 0xff ? 1 : 0;
        EXPECT_EQ(holes, 0) << "frame " << frame;
        highest[frame] = 120;
        for (int y = 119; y >= kFrameTop; --y)
            if (FramePixel(pixels, frame, 512, y) >> 24 != 0)
                highest[frame] = y;
        EXPECT_EQ(FramePixel(pixels, frame, 160, kFrameTop) >> 24, 0u) << "the wall shows above the lid";
    }
    EXPECT_LT(highest[0], 120) << "the lid has begun to lift";
    EXPECT_LT(highest[1], highest[0]);
    std::istringstream tooSmall("6 3 7a5230 4");
    EXPECT_FALSE(DrawOpeningChest("unlocklid", tooSmall, 720, 600, pixels)) << "four frames do not fit";
}

} // namespace
} // namespace HV50
