#include "core/render/TKvMiniVecDraw.h"
#include "core/render/TTextGraphic.h"
#include "core/render/TextureGetters.h"
#include "tests/core/render/TextFont.h"
#include "tests/core/render/TextureFixture.h"

#include <climits>

namespace HV50
{
namespace
{

// Text drawn through the renderer into a render target on the OpenGL device.
class TTextGraphicGLTest : public TextureFixture
{
protected:
    void SetUp() override
    {
        Start(true);
        TKvMiniVecDraw::GetInstance(); // calibrates outside a drawing block
    }
    void TearDown() override
    {
        TKvMiniVecDraw::DestroyInstance();
        TextureFixture::TearDown();
    }

    // Pixels as 0xAARRGGBB, row by row, of green text drawn at (2, 3) over black.
    std::vector<std::uint32_t> DrawText(const char* text, std::uint32_t clipBottom, float scale)
    {
        const auto graphic =
            TTextGraphic::Create(text, Width, Height, 0, font.name.c_str(), 16, TColor(0, 1, 0, 1));
        const std::shared_ptr<TTexture> target =
            CreateBlankTexture(Width, Height, true, TSurfaceTexture::KindRenderTarget);
        EXPECT_NE(target, nullptr);
        EXPECT_TRUE(renderer->BeginRenderTarget(target));
        renderer->FillRect(TRect(0, 0, Width, Height), TColor(0, 0, 0, 1));
        EXPECT_TRUE(renderer->Begin2d());
        const float position[2] = {2.0f, 3.0f};
        graphic->Draw(position, clipBottom, scale, 1.0f, nullptr);
        renderer->End2d();
        renderer->EndRenderTarget();
        return ReadPixels(*target);
    }

    static bool IsBlack(std::uint32_t pixel) { return (pixel & 0xFFFFFF) == 0; }
    static bool IsGreen(std::uint32_t pixel) { return (pixel & 0xFFFFFF) == 0x00FF00; }

    TextFont font;
};

TEST_F(TTextGraphicGLTest, TextInkLandsInsideItsBoxInItsColour)
{
    // Each glyph's ink spans 3.2 to 28.8 quarter pixels across and 96 units (9.6 pixels) above
    // the baseline; the run starts at 2 + 0.7 across, its baseline 12 pixels below y 3. So "aa"
    // covers x 3.5-9.9 and 11.5-17.9, y 5.4-15.
    const std::vector<std::uint32_t> pixels = DrawText("aa", UINT_MAX, 1.0f);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(Width * Height));
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
        {
            const std::uint32_t pixel = pixels[static_cast<std::size_t>(y * Width + x)];
            const bool inside = x >= 3 && x < 18 && y >= 5 && y < 15 && x != 10;
            const bool covered = ((x >= 4 && x <= 8) || (x >= 12 && x <= 16)) && y >= 6 && y < 15;
            if (!inside)
            {
                EXPECT_TRUE(IsBlack(pixel)) << "ink outside the text at " << x << ", " << y;
            }
            else if (covered) // partly covered edge pixels blend
            {
                EXPECT_TRUE(IsGreen(pixel))
                    << "not the text colour at " << x << ", " << y << ": " << std::hex << pixel;
            }
        }
}

TEST_F(TTextGraphicGLTest, LinesPastTheClipAndNegativeScalesAreNotDrawn)
{
    // The second line's ink reaches rows 22 and 23; its bottom (32) passes a clip of 20.
    const std::size_t secondLine = 23 * Width + 5;
    EXPECT_TRUE(IsGreen(DrawText("aa<br>aa", UINT_MAX, 1.0f)[secondLine]));
    const std::vector<std::uint32_t> clipped = DrawText("aa<br>aa", 20, 1.0f);
    EXPECT_TRUE(IsBlack(clipped[secondLine]));
    EXPECT_TRUE(IsGreen(clipped[10 * Width + 5]));

    for (const std::uint32_t pixel : DrawText("aa", UINT_MAX, -1.0f))
        ASSERT_TRUE(IsBlack(pixel));
}

} // namespace
} // namespace HV50
