/*
 * Checks the arithmetic that turns game rectangles into device viewports, scissor decisions and
 * projection matrices. The functions under test take plain values and return results, so no window
 * or device is needed and the tests can run in any order. Tables of cases cover clamping, view
 * offset and hosted scaling; the projection is checked by sending points through the matrix and
 * looking at where they land in clip space.
 */
#include "core/render/DeviceViewport.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

TEST(DeviceViewportTest, RectanglesAreClampedMovedAndScaled)
{
    const TRect area(0, 0, 800, 600);
    struct Case
    {
        const char* name;
        TRect rect;
        TViewPlacement placement;
        D3DViewport expected;
    };
    // A rectangle wholly past the far edge ends as one pixel at the last position, (799, 599). An
    // offset is added before scaling: (0 + 10) * 1.5 = 15. The hosted limit is the back buffer
    // size times the scale, so with 700 x 500 the full area, 1200 x 900 after scaling, is cut to
    // 1050 x 750.
    const Case cases[] = {
        {"inside", {10, 20, 110, 70}, {}, {10, 20, 100, 50, 0, 1}},
        {"left and top before the area", {-10, -5, 100, 50}, {}, {0, 0, 100, 50, 0, 1}},
        {"right and bottom past the area", {700, 500, 900, 700}, {}, {700, 500, 100, 100, 0, 1}},
        {"inverted", {300, 300, 200, 250}, {}, {300, 300, 0, 0, 0, 1}},
        {"wholly past the far edge", {900, 700, 1000, 800}, {}, {799, 599, 1, 1, 0, 1}},
        {"view offset", {0, 0, 100, 50}, {{112, 84}}, {112, 84, 100, 50, 0, 1}},
        {"hosted at 1.5", {0, 0, 100, 50}, {{0, 0}, true, 1.5f, 1600, 1200}, {0, 0, 150, 75, 0, 1}},
        {"hosted with offset", {0, 0, 100, 50}, {{10, 20}, true, 1.5f, 1600, 1200}, {15, 30, 150, 75, 0, 1}},
        {"hosted, halves round up", {1, 1, 2, 2}, {{0, 0}, true, 1.5f, 1600, 1200}, {2, 2, 2, 2, 0, 1}},
        {"hosted on a narrow back buffer",
         {0, 0, 800, 600},
         {{0, 0}, true, 1.5f, 700, 500},
         {0, 0, 1050, 750, 0, 1}},
        {"not hosted ignores the scale",
         {0, 0, 100, 50},
         {{0, 0}, false, 2.0f, 10, 10},
         {0, 0, 100, 50, 0, 1}},
    };
    for (const Case& c : cases)
    {
        const D3DViewport got = ComputeDeviceViewport(c.rect, area, c.placement);
        EXPECT_EQ(got.X, c.expected.X) << c.name;
        EXPECT_EQ(got.Y, c.expected.Y) << c.name;
        EXPECT_EQ(got.Width, c.expected.Width) << c.name;
        EXPECT_EQ(got.Height, c.expected.Height) << c.name;
        EXPECT_EQ(got.MinZ, 0.0f) << c.name;
        EXPECT_EQ(got.MaxZ, 1.0f) << c.name;
    }
}

TEST(DeviceViewportTest, AHostedViewportIsCutAtTheBackBufferEdge)
{
    // 1.5 × (100 + 500) = 900 reaches past a back buffer of 500 × 1.5 = 750: the width ends there.
    const D3DViewport got =
        ComputeDeviceViewport({100, 0, 600, 100}, {0, 0, 800, 600}, {{0, 0}, true, 1.5f, 500, 600});
    EXPECT_EQ(got.X, 150u);
    EXPECT_EQ(got.Width, 600u);
    EXPECT_EQ(got.Height, 150u);
}

TEST(DeviceViewportTest, ScissorIsNeededOnlyWhenTheClipCutsTheArea)
{
    const TRect area(0, 0, 1024, 768);
    struct Case
    {
        TRect clip;
        bool cuts;
    };
    // A clip equal to the area or larger cuts nothing, while one pixel less on any single side
    // does.
    const Case cases[] = {
        {{0, 0, 1024, 768}, false}, {{-5, -5, 2000, 2000}, false}, {{1, 0, 1024, 768}, true},
        {{0, 1, 1024, 768}, true},  {{0, 0, 1023, 768}, true},     {{0, 0, 1024, 767}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipCutsArea(c.clip, area), c.cuts)
            << c.clip.left << "," << c.clip.top << "," << c.clip.right << "," << c.clip.bottom;
}

// Where a game-space point lands in clip space under a projection.
TVec4 Project(const TMat4& m, float x, float y)
{
    TVec4 out;
    // The result is read without dividing by w, which an orthographic projection leaves at 1.
    return TransformVec4(out, TVec4(x, y, 0.5f, 1.0f), m);
}

TEST(DeviceViewportTest, OrthoProjectionSpansTheViewportInGamePixels)
{
    // Viewport 100 × 50: game x 0.5 .. 100.5 spans the clip space, y downwards.
    const TMat4 m = ComputeOrthoProjection({200, 100, 300, 150}, {0, 0, 800, 600}, 0.0f, 1.0f);
    EXPECT_NEAR(Project(m, 0.5f, 0.5f).x, -1.0f, 1e-5f);
    EXPECT_NEAR(Project(m, 0.5f, 0.5f).y, 1.0f, 1e-5f);
    EXPECT_NEAR(Project(m, 100.5f, 50.5f).x, 1.0f, 1e-5f);
    EXPECT_NEAR(Project(m, 100.5f, 50.5f).y, -1.0f, 1e-5f);
    EXPECT_NEAR(Project(m, 0, 0).z, 0.5f, 1e-5f);

    // A viewport hanging 20 pixels over the left and 30 over the bottom of the area spans only
    // the part inside it.
    const TMat4 cut = ComputeOrthoProjection({-20, 570, 80, 630}, {0, 0, 800, 600}, 0.0f, 1.0f);
    // Of the 100 x 60 viewport, 80 x 30 lies inside the area. Game coordinates still count from
    // the viewport's own corner at -20, so the visible span starts at x = 20.5 and ends at 100.5,
    // and y runs from 0.5 to 30.5.
    EXPECT_NEAR(Project(cut, 20.5f, 0.5f).x, -1.0f, 1e-5f);
    EXPECT_NEAR(Project(cut, 100.5f, 30.5f).x, 1.0f, 1e-5f);
    EXPECT_NEAR(Project(cut, 100.5f, 30.5f).y, -1.0f, 1e-5f);
}

} // namespace
} // namespace HV50
