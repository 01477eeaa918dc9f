/*
 * Draws real frames through the renderer on the OpenGL device and judges them by the pixels read
 * back, so errors in projection, clipping or batching show up as misplaced colours. A frame opens
 * with BeginDraw, is cleared to a known colour, draws (shapes other than FillRect inside a Begin2d
 * block) and closes with EndDraw before the back buffer is copied to system memory. One fixture
 * compares small frames with lists of coloured rectangles; the other uses a larger buffer for the
 * debug overlay and resource statistics.
 */
#include "compat/D3DSurface.h"
#include "core/render/TRendererImpl.h"
#include "tests/core/render/BackEndFixture.h"
#include "tests/core/render/RendererFixture.h"

#include <string>
#include <vector>

namespace HV50
{
namespace
{

constexpr std::uint32_t Black = 0xFF000000u;
constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Green = 0xFF00FF00u;

// The renderer on the OpenGL device over a small back buffer, read back pixel by pixel.
class GLRendererTest : public RendererFixture
{
protected:
    static constexpr int W = 32;
    static constexpr int H = 24;

    void SetUp() override { Start(W, H, true); }

    D3DDevice& Device() { return *DeviceFramework::Instance().GetDevice(); }

    void BeginBlackFrame()
    {
        // The clear goes straight to the device and has to follow BeginDraw. An ASSERT in a helper
        // leaves just the helper, so the calling test would carry on after a failure here.
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_EQ(Device().Clear(0, nullptr, D3DCLEAR_TARGET, Black, 1.0f, 0), D3D_OK);
    }

    // The back buffer as 0xAARRGGBB values with the alpha forced opaque, row 0 at the top.
    std::vector<std::uint32_t> ReadBackBuffer()
    {
        std::vector<std::uint32_t> pixels;
        D3DSurface* backBuffer = nullptr;
        D3DSurface* copy = nullptr;
        EXPECT_EQ(Device().GetRenderTarget(0, &backBuffer), D3D_OK);
        EXPECT_EQ(Device().CreateOffscreenPlainSurface(W, H, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy),
                  D3D_OK);
        EXPECT_EQ(Device().GetRenderTargetData(backBuffer, copy), D3D_OK);
        D3DLockedRect locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Rows are stepped by Pitch in bytes, before the cast to 32-bit values, because a locked
        // row may be longer than W * 4 bytes.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                pixels.push_back(0xFF000000u |
                                 reinterpret_cast<const std::uint32_t*>(
                                     static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x]);
        copy->UnlockRect();
        copy->Release();
        backBuffer->Release();
        return pixels;
    }

    // Every pixel inside one of the rectangles has its colour, every other one is black.
    void ExpectRects(const std::vector<std::pair<TRect, std::uint32_t>>& rects, const std::string& name)
    {
        const std::vector<std::uint32_t> pixels = ReadBackBuffer();
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
            {
                std::uint32_t expected = Black;
                // Right and bottom edges are exclusive, and where rectangles overlap the later one
                // in the list wins.
                for (const auto& [r, colour] : rects)
                    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                        expected = colour;
                // The first six wrong pixels are reported, enough to show the pattern without
                // filling the log when a whole frame is off.
                if (pixels[y * W + x] != expected && wrong++ < 6)
                    ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is 0x" << std::hex
                                  << pixels[y * W + x] << ", expected 0x" << expected;
            }
    }

    void DrawColouredQuad(float left, float top, float right, float bottom, float r, float g, float b)
    {
        // The corners run round the quad from the top left, as a triangle fan needs: it draws (0,
        // 1, 2) and (0, 2, 3). Another order would leave part of the rectangle uncovered.
        const TVec2 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        const TVec2 uv[2] = {{0, 0}, {1, 1}};
        TVertexColorUv quad[4];
        BuildSpriteQuad(quad, corners, uv, 1.0f, r, g, b);
        // With no texture set, the vertex colour alone decides the pixels.
        renderer->GetDefault2dEffect()->SetTexture(nullptr);
        renderer->DrawVertices(D3DPT_TRIANGLEFAN, TVertexArray::CreateColorUv2d(quad, 4));
    }
};

TEST_F(GLRendererTest, FillRectCoversExactlyItsPixels)
{
    BeginBlackFrame();
    // Edges are exclusive, so this covers 6 x 5 = 30 pixels; one row or column too many fails as
    // well as one too few.
    renderer->FillRect({3, 2, 9, 7}, TColor(1, 0, 0, 1));
    renderer->FillRect({30, 20, 40, 40}, TColor(0, 1, 0, 1)); // cut at the screen's edge
    renderer->EndDraw();
    ExpectRects({{{3, 2, 9, 7}, Red}, {{30, 20, 32, 24}, Green}}, "fill");
}

TEST_F(GLRendererTest, ViewportMovesAndCutsDrawing)
{
    BeginBlackFrame();
    ASSERT_TRUE(renderer->Begin2d());
    // The 16 x 16 viewport moves the drawing by (8, 4). The green quad's corner (10, 10) lands at
    // (18, 14), and its far corner is cut back to (24, 20).
    renderer->PushViewport({8, 4, 24, 20});
    renderer->SetOrthoProjection(0.0f, 1.0f); // a viewport change inside a 2D block keeps the old projection
    // Game pixels of the viewport: a quad over (2, 3)-(6, 5) lands at (10, 7)-(14, 9).
    DrawColouredQuad(2, 3, 6, 5, 1, 0, 0);
    // A quad far past the viewport's edges is cut at them.
    DrawColouredQuad(10, 10, 100, 100, 0, 1, 0);
    renderer->PopViewport();
    renderer->End2d();
    renderer->EndDraw();
    ExpectRects({{{10, 7, 14, 9}, Red}, {{18, 14, 24, 20}, Green}}, "viewport");
}

TEST_F(GLRendererTest, ClipRectangleLimitsDrawing)
{
    BeginBlackFrame();
    ASSERT_TRUE(renderer->Begin2d());
    renderer->PushClipRect({0, 0, W, H});
    renderer->PushClipRect({5, 6, 12, 10});
    DrawColouredQuad(0, 0, W, H, 1, 0, 0);
    renderer->PopClipRect();
    // This quad lies outside the inner clip rectangle, so it appears only if the pop has brought
    // back the outer one.
    DrawColouredQuad(20, 20, 22, 22, 0, 1, 0);
    renderer->End2d();
    renderer->EndDraw();
    ExpectRects({{{5, 6, 12, 10}, Red}, {{20, 20, 22, 22}, Green}}, "clip");
}

TEST_F(GLRendererTest, IndexedArraysOfOneBatchKeepTheirOwnVertices)
{
    BeginBlackFrame();
    ASSERT_TRUE(renderer->Begin2d());
    renderer->GetDefault2dEffect()->SetTexture(nullptr);
    const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const TestQuad first(1, 1, 4, 4);
    const TestQuad second(10, 12, 16, 15);
    // Both draws use the same indices 0 to 3, each meant for its own four vertices. If the second
    // were resolved against the first array's vertices, the quad at (10, 12) would stay black.
    renderer->DrawIndexedVertices(D3DPT_TRIANGLELIST, first.Array(), indices, 6);
    renderer->DrawIndexedVertices(D3DPT_TRIANGLELIST, second.Array(), indices, 6);
    renderer->End2d();
    renderer->EndDraw();
    ExpectRects({{{1, 1, 4, 4}, 0xFFFFFFFFu}, {{10, 12, 16, 15}, 0xFFFFFFFFu}}, "indexed");
}

// The renderer on the OpenGL device over a back buffer large enough for the debug overlay.
class GLOverlayTest : public RendererFixture
{
protected:
    // Larger than the 320 x 64 overlay box in both directions, so that there are pixels around the
    // box to check.
    static constexpr int W = 400;
    static constexpr int H = 80;
    static constexpr std::uint32_t White = 0xFFFFFFFFu;

    void SetUp() override { Start(W, H, true); }

    // A frame cleared to white with nothing else drawn; the back buffer after it, alpha forced.
    std::vector<std::uint32_t> WhiteFrame()
    {
        D3DDevice& device = *DeviceFramework::Instance().GetDevice();
        EXPECT_TRUE(renderer->BeginDraw());
        EXPECT_EQ(device.Clear(0, nullptr, D3DCLEAR_TARGET, White, 1.0f, 0), D3D_OK);
        renderer->EndDraw();
        std::vector<std::uint32_t> pixels = CopyBackBuffer(device, W, H);
        // Alpha is forced so that whole values can be compared with White, whatever alpha the
        // device returns.
        for (std::uint32_t& pixel : pixels)
            pixel |= 0xFF000000u;
        return pixels;
    }
};

TEST_F(GLOverlayTest, OverlayShowsItsBoxAndRedTextTopLeftOnlyWhileOn)
{
    EXPECT_EQ(WhiteFrame(), std::vector<std::uint32_t>(W * H, White));

    // The return value is the state before the call: false here as the overlay comes on, true
    // further down as it goes off.
    EXPECT_FALSE(renderer->ToggleDebugInfo());
    const std::vector<std::uint32_t> shown = WhiteFrame();
    int red = 0;
    int other = 0;
    int whiteOutside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            const std::uint32_t pixel = shown[static_cast<size_t>(y * W + x)];
            if (x >= 320 || y >= 64)
                whiteOutside += pixel == White ? 1 : 0;
            else if ((pixel & 0xFFFFu) == 0 && pixel != 0xFF000000u)
                ++red; // text: red only
            else if (pixel != 0xFF000000u)
                ++other;
        }
    // All 32000 - 20480 = 11520 pixels outside the box must still be white.
    EXPECT_EQ(whiteOutside, W * H - 320 * 64) << "the overlay stays in its box";
    // A loose lower bound, so the wording of the text can change. Darker shades of red count too,
    // since the test above asks for no green or blue and a pixel that is not black.
    EXPECT_GT(red, 50) << "the overlay's text";
    EXPECT_EQ(other, 0) << "inside the box only black and red";

    EXPECT_TRUE(renderer->ToggleDebugInfo());
    EXPECT_EQ(WhiteFrame(), std::vector<std::uint32_t>(W * H, White));
}

TEST_F(GLOverlayTest, WithoutAResourceQueryStatisticsAreReportedMissingAndNothingIsLogged)
{
    TRendererImpl* impl = TRendererImpl::GetInstance();
    impl->EnableResourceStats(true);
    EXPECT_TRUE(log.Contains("Error creating D3DQUERYTYPE_RESOURCEMANAGER query: This requires that you're "
                             "running the debug DX libs."))
        << log.Text();
    // Emptied so that the last check sees just what the report writes. The missing query is logged
    // once, when statistics are enabled; reporting without it has to stay silent.
    log.Clear();
    impl->ReportResourceStats();
    EXPECT_EQ(log.Text(), "");
}

} // namespace
} // namespace HV50
