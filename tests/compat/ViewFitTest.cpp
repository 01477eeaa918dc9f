/*
 * Checks how a back buffer is scaled and centred in a window, and how points are converted between
 * the two. FitBackBuffer produces the view rectangle that both conversion functions take, together
 * with the back buffer's size. Results are whole pixels, so the cases pin down rounding as well.
 */
#include "compat/ViewFit.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

TEST(ViewFitTest, BackBufferFillsTheWindowAlongItsLimitingSide)
{
    // 1024 × 768 in 1280 × 1024 scales by the smaller ratio, 1.25, to 1280 × 960 and leaves 32
    // rows above and below. 819 × 1.25 is 1023.75 and must round up to 1024. A back buffer without
    // width gets the whole window.
    struct
    {
        int backWidth, backHeight, windowWidth, windowHeight;
        ViewRect expected;
    } const cases[] = {
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},
        {1365, 768, 1920, 1080, {0, 0, 1920, 1080}}, // letterboxed back buffer on its desktop
        {1024, 819, 1280, 1024, {0, 0, 1280, 1024}},
        {1024, 768, 1920, 1080, {240, 0, 1440, 1080}},
        {1024, 768, 1280, 1024, {0, 32, 1280, 960}},
        {1024, 768, 800, 600, {0, 0, 800, 600}},
        {0, 768, 800, 600, {0, 0, 800, 600}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.backWidth << "x" << c.backHeight << " in " << c.windowWidth << "x"
                                        << c.windowHeight);
        const ViewRect view = FitBackBuffer(c.backWidth, c.backHeight, c.windowWidth, c.windowHeight);
        EXPECT_EQ(view.x, c.expected.x);
        EXPECT_EQ(view.y, c.expected.y);
        EXPECT_EQ(view.width, c.expected.width);
        EXPECT_EQ(view.height, c.expected.height);
    }
}

TEST(ViewFitTest, PointsMapBetweenWindowAndBackBuffer)
{
    const ViewRect view = FitBackBuffer(1024, 768, 1920, 1080); // scale 1.40625, bars of 240
    // (960 − 240) / 1.40625 is 512. Window column 239 is less than one back-buffer pixel outside,
    // so rounding towards zero would give column 0 instead of −1.
    struct
    {
        int windowX, windowY, x, y;
    } const cases[] = {
        {240, 0, 0, 0},
        {1679, 1079, 1023, 767},
        {239, 0, -1, 0}, // on the bar, left of the picture
        {960, 540, 512, 384},
    };
    for (const auto& c : cases)
    {
        int x = 0;
        int y = 0;
        WindowToBackBuffer(view, 1024, 768, c.windowX, c.windowY, x, y);
        EXPECT_EQ(x, c.x) << c.windowX;
        EXPECT_EQ(y, c.y) << c.windowY;
    }
    // A scale above one gives each back-buffer pixel at least one window pixel, so the round trip
    // can be exact.
    for (int x : {0, 1, 511, 1023})
    {
        int windowX = 0;
        int windowY = 0;
        int backX = 0;
        int backY = 0;
        BackBufferToWindow(view, 1024, 768, x, 767 - x % 768, windowX, windowY);
        WindowToBackBuffer(view, 1024, 768, windowX, windowY, backX, backY);
        EXPECT_EQ(backX, x);
        EXPECT_EQ(backY, 767 - x % 768);
    }
}

} // namespace
} // namespace HV50
