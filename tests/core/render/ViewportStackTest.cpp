/*
 * Drives the fixture's renderer through viewports, clip rectangles and fills, then checks both the
 * renderer's own state and the calls that reached the device. The device records each call as
 * text, so a check matches the exact arguments, and the count covers everything since the last
 * ClearCalls. That makes the order of steps part of each test. The rectangles given to the
 * renderer hold left, top, right and bottom edges, while the device's SetViewport takes an origin
 * and a size.
 */
#include "core/render/TRendererState.h"
#include "tests/core/render/RendererFixture.h"

namespace HV50
{
namespace
{

using ViewportStackTest = RendererFixture;

TEST_F(ViewportStackTest, PushThenPopRestoresTheViewportAndTheStack)
{
    const TRect screen(0, 0, Width, Height);
    ASSERT_EQ(renderer->GetViewport(), screen);
    renderer->PushViewport({10, 20, 110, 70});
    EXPECT_EQ(renderer->GetViewport(), TRect(10, 20, 110, 70));
    // The edges 10, 20, 110, 70 become origin 10, 20 and size 110 - 10 = 100 by 70 - 20 = 50.
    EXPECT_EQ(device->CountCalls("SetViewport(10, 20, 100, 50, 0, 1)"), 1u);
    renderer->PushViewport({30, 30, 40, 40});
    renderer->PopViewport();
    EXPECT_EQ(renderer->GetViewport(), TRect(10, 20, 110, 70));
    renderer->PopViewport();
    EXPECT_EQ(renderer->GetViewport(), screen);
    const std::vector<TRect> base = {screen};
    EXPECT_EQ(renderer->GetState().viewportStack, base);

    // The base entry stays.
    renderer->PopViewport();
    EXPECT_EQ(renderer->GetState().viewportStack, base);
    EXPECT_EQ(renderer->GetViewport(), screen);
}

TEST_F(ViewportStackTest, ViewportsAreClampedAndPlacedOnTheGameView)
{
    renderer->GetDeviceView().SetPlacement({{16, 8}, false, 1.0f, Width, Height});
    renderer->SetViewport({-10, -10, 1000, 700});
    // Clamping to the 800 by 600 screen gives 0, 0, 800, 600, and the placement then moves the
    // origin to 16, 8.
    EXPECT_EQ(device->CountCalls("SetViewport(16, 8, 800, 600, 0, 1)"), 1u);
    device->ClearCalls();
    renderer->GetDeviceView().SetPlacement({{0, 0}, true, 1.5f, 1600, 1200});
    renderer->SetViewport({0, 0, 100, 50});
    // The placement's factor of 1.5 turns 100 by 50 into 150 by 75.
    EXPECT_EQ(device->CountCalls("SetViewport(0, 0, 150, 75, 0, 1)"), 1u);
}

TEST_F(ViewportStackTest, ARefusedViewportLeavesThePreviousOne)
{
    // The device holds no viewport past its back buffer.
    renderer->GetDeviceView().SetPlacement({{700, 0}, false, 1.0f, Width, Height});
    // With the view starting at x = 700 the right edge would land at 900, beyond the width of 800,
    // so the device call fails.
    renderer->SetViewport({0, 0, 200, 100});
    EXPECT_EQ(renderer->GetViewport(), TRect(0, 0, Width, Height));
    EXPECT_TRUE(log.Contains("DX Error:"));
}

TEST_F(ViewportStackTest, SettingTheSameViewportDoesNotEndTheBatch)
{
    const auto texture = RenderTestTexture::Make();
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    renderer->SetViewport({0, 0, Width, Height});
    DrawQuad(texture, {0, 0, 10, 10});
    renderer->SetViewport({0, 0, Width, Height});
    DrawQuad(texture, {10, 0, 20, 10});
    // A different rectangle must send out the queued quads, which belong to the old viewport. Both
    // leave in one draw; had the repeated rectangle above ended the batch, the count would be 2.
    renderer->SetViewport({0, 0, 400, 300});
    EXPECT_EQ(Draws(), 1u);
    renderer->End2d();
    renderer->EndDraw();
}

TEST_F(ViewportStackTest, ScissorTestingOnlyWhenTheClipCutsTheScreen)
{
    EXPECT_EQ(renderer->GetClipRect(), TRect());
    renderer->PushClipRect({0, 0, Width, Height});
    EXPECT_EQ(device->CountCalls("SetScissorRect(0, 0, 800, 600)"), 1u);
    EXPECT_EQ(device->CountCalls("SetRenderState(174, 0)"), 1u);
    renderer->PushClipRect({10, 0, Width, Height});
    // Moving the left edge to 10 cuts the screen, so state 174 goes to 1. The full-screen clip
    // before it cut nothing and set 0.
    EXPECT_EQ(device->CountCalls("SetRenderState(174, 1)"), 1u);
    renderer->PopClipRect();
    // The second 0 comes from the pop; the first push already wrote one.
    EXPECT_EQ(device->CountCalls("SetRenderState(174, 0)"), 2u);
    EXPECT_EQ(renderer->GetClipRect(), TRect(0, 0, Width, Height));

    // The last entry is never popped.
    device->ClearCalls();
    renderer->PopClipRect();
    EXPECT_EQ(renderer->GetClipRect(), TRect(0, 0, Width, Height));
    EXPECT_TRUE(device->GetCalls().empty());
}

TEST_F(ViewportStackTest, FillRectDrawsOnlyWhatIsLeftInsideTheScreen)
{
    struct Case
    {
        TRect rect;
        bool draws;
    };
    // In order: a plain rectangle, zero width, zero height, left and right swapped, top and bottom
    // swapped, wholly off the top left, wholly off the right edge, and one across the corner that
    // keeps 0 to 5 on both axes.
    const Case cases[] = {
        {{10, 10, 20, 20}, true},    {{10, 10, 10, 20}, false}, {{10, 10, 20, 10}, false},
        {{20, 10, 10, 20}, false},   {{10, 20, 20, 10}, false}, {{-30, -30, -10, -10}, false},
        {{900, 10, 950, 20}, false}, {{-5, -5, 5, 5}, true},
    };
    for (const Case& c : cases)
    {
        device->ClearCalls();
        renderer->FillRect(c.rect, TColor(1, 0, 0, 1));
        EXPECT_EQ(device->CountCalls("DrawPrimitiveUP(6, 2, 24)"), c.draws ? 1u : 0u)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
        // Outside a block the fill opens and closes its own frame.
        EXPECT_EQ(device->CountCalls("BeginScene"), c.draws ? 1u : 0u);
        EXPECT_FALSE(renderer->IsDrawing());
    }
}

TEST_F(ViewportStackTest, FillRectInside3dReturnsTo3dWithItsTransforms)
{
    TMat4 world;
    // A marker value, so that the check after the fill can tell this matrix from a default one.
    world.m[3][0] = 5.0f;
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin3d());
    renderer->SetWorldMatrix(world);
    renderer->FillRect({0, 0, 4, 4}, TColor(0, 1, 0, 1));
    EXPECT_TRUE(renderer->IsIn3d());
    EXPECT_FALSE(renderer->IsIn2d());
    EXPECT_EQ(renderer->WorldMatrix().m[3][0], 5.0f);
    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP(6, 2, 24)"), 1u);
    renderer->End3d();
    renderer->EndDraw();
}

} // namespace
} // namespace HV50
