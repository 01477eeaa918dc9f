#include "platform/DisplayGeometry.h"

#include "compat/ViewFit.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

struct LetterboxCase
{
    int desktopWidth;
    int desktopHeight;
    int backBufferWidth;
    int backBufferHeight;
    TPoint offset;
};

TEST(DisplayGeometryTest, LetterboxWidensOrHeightensTheGameToTheDesktopShape)
{
    const LetterboxCase cases[] = {
        {1920, 1080, 1365, 768, {170, 0}}, // wider desktop: bars left and right
        {1280, 1024, 1024, 819, {0, 25}},  // taller desktop: bars above and below
        {1600, 1200, 1024, 768, {0, 0}},   // same shape
        {1280, 960, 1024, 768, {0, 0}},    {1366, 768, 1366, 768, {171, 0}},
    };
    for (const LetterboxCase& c : cases)
    {
        int width = 0;
        int height = 0;
        LetterboxBackBuffer(c.desktopWidth, c.desktopHeight, 1024, 768, width, height);
        EXPECT_EQ(width, c.backBufferWidth) << c.desktopWidth << "x" << c.desktopHeight;
        EXPECT_EQ(height, c.backBufferHeight) << c.desktopWidth << "x" << c.desktopHeight;
        EXPECT_EQ(CentredViewOffset(width, height, 1024, 768), c.offset);
    }
}

// A 1024 x 768 game in full screen: the back buffer it asks for, shown over the whole display.
// The whole game picture is on the display (nothing cropped), it fills the display along at least
// one side, and with letterbox it keeps its shape (bars where the shapes differ); without, it is
// stretched over the whole display.
TEST(DisplayGeometryTest, FullScreenShowsTheWholeGameScaledToTheDisplay)
{
    struct TDisplay
    {
        const char* name;
        int width;
        int height;
    };
    const TDisplay displays[] = {
        {"4:3", 1600, 1200},        {"5:4", 1280, 1024},     {"16:9", 1920, 1080},
        {"16:10", 1680, 1050},      {"smaller 4:3", 800, 600}, {"smaller 16:9", 1024, 576},
        {"smaller 5:4", 640, 512},
    };
    constexpr int kGameWidth = 1024;
    constexpr int kGameHeight = 768;
    for (const TDisplay& display : displays)
        for (const bool letterbox : {true, false})
        {
            SCOPED_TRACE(testing::Message() << display.name << (letterbox ? " letterboxed" : " stretched"));
            int backWidth = kGameWidth;
            int backHeight = kGameHeight;
            if (letterbox)
                LetterboxBackBuffer(display.width, display.height, kGameWidth, kGameHeight, backWidth, backHeight);
            const ViewRect view = ShowBackBuffer(backWidth, backHeight, display.width, display.height, letterbox);
            const TPoint offset = CentredViewOffset(backWidth, backHeight, kGameWidth, kGameHeight);
            // The game picture in display pixels.
            const double scaleX = double(view.width) / backWidth;
            const double scaleY = double(view.height) / backHeight;
            const double left = view.x + offset.x * scaleX;
            const double top = view.y + offset.y * scaleY;
            const double width = kGameWidth * scaleX;
            const double height = kGameHeight * scaleY;
            EXPECT_GE(left, 0.0);
            EXPECT_GE(top, 0.0);
            EXPECT_LE(left + width, display.width + 0.5) << "nothing is cropped on the right";
            EXPECT_LE(top + height, display.height + 0.5) << "nothing is cropped at the bottom";
            EXPECT_TRUE(width >= display.width - 1 || height >= display.height - 1)
                << "the picture reaches two opposite edges of the display";
            if (letterbox)
            {
                EXPECT_NEAR(width / height, double(kGameWidth) / kGameHeight, 0.01) << "the shape is kept";
                // Even, but for the odd back-buffer pixel the centring leaves over.
                EXPECT_NEAR(left, display.width - (left + width), scaleX + 0.5) << "the bars are even";
                EXPECT_NEAR(top, display.height - (top + height), scaleY + 0.5);
            }
            else
            {
                EXPECT_EQ(view.width, display.width);
                EXPECT_EQ(view.height, display.height);
            }
        }
}

TEST(DisplayGeometryTest, LetterboxKeepsTheGameSizeWithinTheToleranceAndOnAnUnknownDesktop)
{
    int width = 0;
    int height = 0;
    // 1.3 against 1.3333 lies inside the tolerance.
    LetterboxBackBuffer(1300, 1000, 1024, 768, width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    LetterboxBackBuffer(0, 0, 800, 600, width, height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
}

TEST(DisplayGeometryTest, FramedWindowMustFitStrictlyInsideTheDesktopLessItsFrame)
{
    struct Case
    {
        int desktopWidth;
        int desktopHeight;
        int width;
        int height;
        bool fits;
    };
    // The frame takes 12 pixels across and 35 down (two edges, two frames, the caption).
    const Case cases[] = {
        {1920, 1080, 1024, 768, true}, {1024, 768, 1024, 768, false}, {1036, 803, 1023, 767, true},
        {1036, 803, 1024, 767, false}, {1036, 803, 1023, 768, false}, {0, 0, 640, 480, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitsAsFramedWindow(c.desktopWidth, c.desktopHeight, c.width, c.height), c.fits)
            << c.width << "x" << c.height << " on " << c.desktopWidth << "x" << c.desktopHeight;
}

TEST(DisplayGeometryTest, ViewOffsetIsZeroWhenTheBackBufferIsSmallerThanTheGame)
{
    EXPECT_EQ(CentredViewOffset(1365, 768, 1024, 768), TPoint(170, 0));
    EXPECT_EQ(CentredViewOffset(1025, 770, 1024, 768), TPoint(0, 1));
    EXPECT_EQ(CentredViewOffset(1000, 900, 1024, 768), TPoint(0, 0));
    EXPECT_EQ(CentredViewOffset(1200, 700, 1024, 768), TPoint(0, 0));
}

} // namespace
} // namespace HV50
