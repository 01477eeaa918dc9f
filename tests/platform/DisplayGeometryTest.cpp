#include "platform/DisplayGeometry.h"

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
