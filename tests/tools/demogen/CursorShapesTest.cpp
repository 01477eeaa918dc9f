/*
 * Draws cursor shapes at 32 x 32 pixels a frame and checks the figure by which pixels are opaque.
 * Strips hold their frames side by side in one wide picture, so a frame is read by adding its
 * number times 32 to x. The tests look at the covered area and the corners, at the change between
 * two frames, and at the width of arrows measured across their direction.
 */
#include "tools/demogen/CursorShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace HV50
{
namespace
{

constexpr std::uint32_t kFill = 0xfff0d0a0;
constexpr std::uint32_t kEdge = 0xff3a2410;

// Only full opacity counts here; a half-transparent edge pixel is taken as clear, both in the area
// and in the corners.
bool Opaque(const std::vector<std::uint32_t>& pixels, int width, int x, int y)
{
    return (pixels[static_cast<std::size_t>(y) * width + x] >> 24) == 0xff;
}

TEST(CursorShapesTest, EachCursorIsAFigureOnAClearGroundNotAFilledSquare)
{
    for (const char* shape : {"pointercursor", "magnifier", "fist", "speech", "dizzy"})
    {
        std::vector<std::uint32_t> pixels;
        ASSERT_TRUE(DrawCursorShape(shape, 32, 32, kFill, kEdge, pixels)) << shape;
        int opaque = 0;
        int clearCorners = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += Opaque(pixels, 32, x, y);
        // Two clear corners are enough, since a figure may reach into some of them, as the
        // pointer's tip does at the top left.
        for (const auto& [x, y] : {std::pair{0, 31}, std::pair{31, 0}, std::pair{31, 31}, std::pair{0, 0}})
            clearCorners += !Opaque(pixels, 32, x, y);
        EXPECT_GT(opaque, 32 * 32 / 8) << shape;
        EXPECT_LT(opaque, 32 * 32 * 3 / 4) << shape;
        EXPECT_GE(clearCorners, 2) << shape;
    }
    std::vector<std::uint32_t> pointer;
    ASSERT_TRUE(DrawCursorShape("pointercursor", 32, 32, kFill, kEdge, pointer));
    EXPECT_TRUE(Opaque(pointer, 32, 2, 2)) << "the tip lies in the top-left corner";
    EXPECT_FALSE(DrawCursorShape("cursor", 32, 32, kFill, kEdge, pointer));
}

TEST(CursorShapesTest, TheGrabbingHandMovesBetweenItsFrames)
{
    std::vector<std::uint32_t> strip;
    ASSERT_TRUE(DrawCursorShape("grabstrip", 64, 32, kFill, kEdge, strip));
    int differing = 0;
    // Compares each pixel of the left frame with the one 32 columns further on, at the same place
    // in the right frame.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            differing += strip[static_cast<std::size_t>(y) * 64 + x] != strip[static_cast<std::size_t>(y) * 64 + 32 + x];
    EXPECT_GT(differing, 40);
}

TEST(CursorShapesTest, EachDirectionArrowPointsItsWayClockwiseFromNorth)
{
    std::vector<std::uint32_t> strip;
    ASSERT_TRUE(DrawCursorShape("arrowstrip", 256, 32, kFill, kEdge, strip));
    // Across the arrow a little way towards where it points lies its broad head; as far the other
    // way, its narrow shaft.
    const auto across = [&](int frame, double bearing, double offset)
    {
        // Rows grow downwards, so north is minus y: bearing 0 gives (0, -1) and a quarter turn
        // gives (1, 0), which is east.
        const double dx = std::sin(bearing);
        const double dy = -std::cos(bearing);
        int count = 0;
        // Walks along the line at right angles to the bearing in 65 half-pixel steps. A pixel can
        // be met twice, so the result is a number of samples, good for comparing widths but not a
        // width in pixels.
        for (double t = -16.0; t <= 16.0; t += 0.5)
        {
            const int x = static_cast<int>(std::floor(16.0 + dx * offset - dy * t));
            const int y = static_cast<int>(std::floor(16.0 + dy * offset + dx * t));
            // Without this check a sample past the frame's side would read the neighbouring arrow,
            // or run outside the strip.
            if (x >= 0 && y >= 0 && x < 32 && y < 32)
                count += Opaque(strip, 256, frame * 32 + x, y);
        }
        return count;
    };
    for (int frame = 0; frame < 8; ++frame)
    {
        const double bearing = frame * 3.14159265 / 4.0;
        const int head = across(frame, bearing, 3.0);
        const int shaft = across(frame, bearing, -7.0);
        // The head must be more than one and a half times as wide, in whole numbers: a shaft of 9
        // samples asks for a head of at least 14.
        EXPECT_GT(head, shaft * 3 / 2) << "frame " << frame << ": head " << head << ", shaft " << shaft;
        EXPECT_GT(shaft, 0) << "frame " << frame;
    }
}

} // namespace
} // namespace HV50
