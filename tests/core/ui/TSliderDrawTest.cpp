// The slider's rail on the recording device: one six-vertex triangle list per present piece,
// the pictures laid transposed along a horizontal rail.

#include "core/render/TVertexArray.h"
#include "core/ui/TSlider.h"
#include "tests/core/render/RendererFixture.h"
#include "tests/core/ui/PixelTexture.h"

namespace HV50
{
namespace
{

class TSliderDrawTest : public RendererFixture
{
protected:
    // Draws the rail of a 200 × 20 horizontal slider in one frame; answers the device draws.
    size_t DrawRail(bool withMiddle)
    {
        TSlider slider;
        slider.SetHorizontal(true);
        slider.SetSize(200, 20);
        slider.SetRailImages(m_top, withMiddle ? m_middle : nullptr, m_bottom);
        slider.SetSize(200, 20);
        EXPECT_TRUE(renderer->BeginDraw());
        device->ClearCalls();
        slider.OnDraw();
        renderer->EndDraw();
        return Draws();
    }

    std::shared_ptr<PixelTexture> m_top = std::make_shared<PixelTexture>(8, 6);
    std::shared_ptr<PixelTexture> m_middle = std::make_shared<PixelTexture>(8, 16);
    std::shared_ptr<PixelTexture> m_bottom = std::make_shared<PixelTexture>(8, 6);
};

TEST_F(TSliderDrawTest, EachPresentPieceIsOneTriangleListAndTheBottomEndsTheRail)
{
    EXPECT_EQ(DrawRail(false), 2u);
    EXPECT_EQ(DrawRail(true), 3u);
    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP(4, 2, 24)"), 3u);

    // The bottom piece, drawn last: along the rail from 194 over 6, across from (20 - 8) / 2 over
    // 8; u runs across the rail, v along it.
    ASSERT_EQ(device->GetLastVertices().size(), 6 * sizeof(TVertexColorUv));
    const auto* v = reinterpret_cast<const TVertexColorUv*>(device->GetLastVertices().data());
    const float expected[6][4] = {{194, 6, 0, 0},  {194, 14, 1, 0}, {200, 6, 0, 1},
                                  {194, 14, 1, 0}, {200, 14, 1, 1}, {200, 6, 0, 1}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.1f) << i;
        EXPECT_EQ(v[i].colour, 0xffffffffu) << i;
    }
}

} // namespace
} // namespace HV50
