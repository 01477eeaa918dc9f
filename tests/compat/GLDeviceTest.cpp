/*
 * Draws small scenes through the Direct3D-style device, reads the pixels back and compares them
 * with pictures worked out on the CPU as rows of 0xAARRGGBB words, top row first. The blending,
 * sampling, culling, clearing and read-back cases run once with the back buffer in its own
 * framebuffer object and once straight in the window. The later fixtures build on each other and
 * follow a frame from the back buffer through Present onto windows of equal, larger and smaller
 * size. In each fixture the wanted window size has to be set before the base SetUp, and the window
 * is declared shown after it, because that call needs the device.
 */
#include "compat/D3DShader.h"
#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"
#include "compat/D3DVertexDeclaration.h"
#include "compat/ViewFit.h"
#include "tests/compat/GLPixelFixture.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace HV50
{
namespace
{

Picture Filled(uint32_t width, uint32_t height, uint32_t colour)
{
    return {width, height, std::vector<uint32_t>(width * height, colour)};
}

// The right and bottom edges are exclusive, as in a Direct3D rectangle: (2, 2, 6, 6) colours the
// 16 pixels from (2, 2) to (5, 5). Nothing clips the rectangle, so it must lie inside the picture;
// one that is too wide would run on into the next row.
void FillRect(Picture& picture, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint32_t colour)
{
    for (uint32_t y = top; y < bottom; ++y)
        for (uint32_t x = left; x < right; ++x)
            picture.pixels[y * picture.width + x] = colour;
}

// Direct3D's blend of one channel, on 0..1 values.
float Factor(uint32_t factor, float sourceChannel, float sourceAlpha, float destinationChannel,
             float destinationAlpha)
{
    // For the alpha channel the caller passes alpha as the channel too, so the colour factors then
    // give alpha values. The default label stands for the inverse destination colour, and a factor
    // without a label of its own would silently be computed as that, so a new blend case may need
    // a new label here.
    switch (factor)
    {
    case D3DBLEND_ZERO:
        return 0.0f;
    case D3DBLEND_ONE:
        return 1.0f;
    case D3DBLEND_SRCCOLOR:
        return sourceChannel;
    case D3DBLEND_INVSRCCOLOR:
        return 1.0f - sourceChannel;
    case D3DBLEND_SRCALPHA:
        return sourceAlpha;
    case D3DBLEND_INVSRCALPHA:
        return 1.0f - sourceAlpha;
    case D3DBLEND_DESTALPHA:
        return destinationAlpha;
    case D3DBLEND_INVDESTALPHA:
        return 1.0f - destinationAlpha;
    case D3DBLEND_DESTCOLOR:
        return destinationChannel;
    default:
        return 1.0f - destinationChannel;
    }
}

// One combination of blend states and the name it is reported under. The values stay in the order
// in which the table lists them, and the two alpha factors count only where separate is not 0;
// elsewhere they are still sent to the device, which must ignore them.
struct BlendCase
{
    const char* name;
    uint32_t enable, source, destination, separate, sourceAlpha, destinationAlpha;
};

// Works out the blended pixel channel by channel. For the "alpha" case, source 0x90406090 over
// 0x60A03070, the source alpha is 144 / 255 = 0.565, so red becomes 64 * 0.565 + 160 * 0.435 =
// 105.8, which rounds to 106 (0x6A).
uint32_t ExpectedBlend(const BlendCase& blend, uint32_t source, uint32_t destination)
{
    auto channel = [](uint32_t colour, int shift)
    { return static_cast<float>((colour >> shift) & 0xFF) / 255.0f; };
    // With blending off the source replaces the destination, alpha included, whatever factors are
    // set.
    if (blend.enable == 0)
        return source;
    const float sa = channel(source, 24);
    const float da = channel(destination, 24);
    uint32_t result = 0;
    for (int shift : {0, 8, 16, 24})
    {
        // Separate factors apply to the alpha byte alone, and without them alpha is blended with
        // the colour factors. So "copy_keep_alpha" takes its colour from the source and its alpha
        // from the destination: 0x60406090.
        const bool alpha = shift == 24;
        const uint32_t sourceFactor = alpha && blend.separate ? blend.sourceAlpha : blend.source;
        const uint32_t destinationFactor =
            alpha && blend.separate ? blend.destinationAlpha : blend.destination;
        const float s = channel(source, shift);
        const float d = channel(destination, shift);
        const float value =
            s * Factor(sourceFactor, s, sa, d, da) + d * Factor(destinationFactor, s, sa, d, da);
        // The sum can pass 1 and has to be clamped before it is packed, or it would carry into the
        // next channel. In "accumulate_quirk" blue adds up to 0x90 + 0x70 = 256, which must end as
        // 255.
        result |= static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)) << shift;
    }
    return result;
}

// Every drawing case runs on both of the back buffer's places: its own framebuffer object, and
// the window itself (shown, of the back buffer's size), which counts rows the other way. That
// window keeps alpha as the framebuffer object does, so that the same pictures are expected.
class GLDeviceTest : public GLPixelFixture, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        // The parameter is true for the window and false for the framebuffer object. The size and
        // the alpha bits are fixture members that have to be in place before the base SetUp runs;
        // the alpha bits matter because many expected pictures compare alpha as well.
        if (GetParam())
        {
            windowWidth = Width;
            windowHeight = Height;
            windowAlphaBits = 8;
        }
        GLPixelFixture::SetUp();
        if (GetParam())
        {
            device->SimulateShownWindow();
            // Without this check a device that quietly fell back to its framebuffer object would
            // run the same path twice, and the window cases would pass without testing the window.
            ASSERT_TRUE(device->DrawsIntoWindow());
        }
    }

    // A render-target texture of the back buffer's size with its level, and the back buffer:
    // the two kinds of target drawing goes into.
    void MakeTargets(D3DTexture*& texture, D3DSurface*& level, D3DSurface*& backBuffer)
    {
        // The caller owns the three references and releases them at its end. A failed ASSERT in
        // here leaves just this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
        // stop their own test as well.
        ASSERT_EQ(device->CreateTexture(Width, Height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                        D3DPOOL_DEFAULT, &texture),
                  D3D_OK);
        ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
        ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    }
};

// The lambda turns the parameter into the end of the test's name, so a failure says which of the
// two places went wrong instead of showing a bare index.
INSTANTIATE_TEST_SUITE_P(BackBufferPlaces, GLDeviceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Window" : "Framebuffer"; });

// The state combinations the renderer's blend modes send, over a known destination.
TEST_P(GLDeviceTest, BlendStatesCombineSourceAndDestinationAsDirect3DDoes)
{
    const BlendCase cases[] = {
        {"alpha", 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, D3DBLEND_ONE, D3DBLEND_ZERO},
        {"opaque", 0, D3DBLEND_ONE, D3DBLEND_ZERO, 0, D3DBLEND_ONE, D3DBLEND_ZERO},
        {"additive", 1, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0, D3DBLEND_ONE, D3DBLEND_ZERO},
        {"darken", 1, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0, D3DBLEND_ONE, D3DBLEND_ZERO},
        {"multiply", 1, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0, D3DBLEND_ONE, D3DBLEND_ZERO},
        {"copy_keep_alpha", 1, D3DBLEND_ONE, D3DBLEND_ZERO, 1, D3DBLEND_ZERO, D3DBLEND_ONE},
        {"copy_source_alpha", 1, D3DBLEND_ONE, D3DBLEND_ZERO, 1, D3DBLEND_ONE, D3DBLEND_ZERO},
        {"accumulate_written", 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1, D3DBLEND_ONE, D3DBLEND_ONE},
        {"accumulate_unwritten", 1, D3DBLEND_ZERO, D3DBLEND_ONE, 1, D3DBLEND_ZERO, D3DBLEND_ONE},
        {"accumulate_quirk", 1, D3DBLEND_ONE, D3DBLEND_ONE, 0, D3DBLEND_ONE, D3DBLEND_ZERO},
    };
    // The four channels of both colours are neither 0 nor 255, and the two alphas differ, so a
    // swapped factor or a mixed-up source and destination changes the result instead of vanishing
    // in a product with 0 or 1.
    const uint32_t destination = 0x60A03070;
    const uint32_t source = 0x90406090;
    for (const BlendCase& blend : cases)
    {
        SCOPED_TRACE(blend.name);
        // The case before may have left blending on. It goes off for the clear, so that each case
        // starts from the plain destination colour.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, destination, 1.0f, 0), D3D_OK);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend.enable);
        device->SetRenderState(D3DRS_SRCBLEND, blend.source);
        device->SetRenderState(D3DRS_DESTBLEND, blend.destination);
        device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, blend.separate);
        device->SetRenderState(D3DRS_SRCBLENDALPHA, blend.sourceAlpha);
        device->SetRenderState(D3DRS_DESTBLENDALPHA, blend.destinationAlpha);
        FillScreenRect(2, 2, 6, 6, source);
        Picture expected = Filled(Width, Height, destination);
        FillRect(expected, 2, 2, 6, 6, ExpectedBlend(blend, source, destination));
        ExpectPicture(ReadBackBuffer(), expected, 1, std::string("blend_") + blend.name);
    }
}

TEST_P(GLDeviceTest, UntexturedDrawPassesVertexColourAndAlpha)
{
    // The target starts with alpha 0 and the vertex colour has alpha 0x80. With blending not asked
    // for, the whole word 0x80C04020 must arrive unchanged, which shows that alpha is written
    // rather than used to mix.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetTexture(0, nullptr);
    FillScreenRect(0, 0, 4, 4, 0x80C04020);
    Picture expected = Filled(Width, Height, 0);
    FillRect(expected, 0, 0, 4, 4, 0x80C04020);
    ExpectPicture(ReadBackBuffer(), expected, 0, "untextured");
}

// A texture drawn 1:1 lands texel on pixel even with bilinear filtering, whether its quad is
// given in screen space or through the engine's 2D projection.
// Present ends the frame without touching the back buffer: its picture can still be read back
// and drawn on, in a shown window or not.
TEST_P(GLDeviceTest, PresentLeavesTheFrameInTheBackBuffer)
{
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Present(), D3D_OK);
    ExpectPicture(ReadBackBuffer(), Filled(Width, Height, 0xFF336699), 0, "after_present");
    // Clearing just a corner shows that the old frame is still there to draw on. If Present had
    // left another buffer in its place, the pixels outside the 2 x 2 corner would no longer be
    // 0xFF336699.
    const D3DRect corner = {0, 0, 2, 2};
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    Picture expected = Filled(Width, Height, 0xFF336699);
    FillRect(expected, 0, 0, 2, 2, 0xFFFFFFFF);
    ExpectPicture(ReadBackBuffer(), expected, 0, "drawn_after_present");
}

TEST_P(GLDeviceTest, TexturedQuadLandsTexelExact)
{
    // Four different colours, read row by row: red and green above blue and white. A picture
    // turned upside down, mirrored or moved by a pixel therefore cannot pass for the right one.
    const std::vector<uint32_t> texels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    D3DTexture* texture = MakeTexture(2, 2, D3DFMT_A8R8G8B8, texels);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Picture expected = Filled(Width, Height, 0xFF000000);
    FillRect(expected, 5, 7, 6, 8, texels[0]);
    FillRect(expected, 6, 7, 7, 8, texels[1]);
    FillRect(expected, 5, 8, 6, 9, texels[2]);
    FillRect(expected, 6, 8, 7, 9, texels[3]);

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // In Direct3D 9 screen space, pixel centres lie at whole numbers, so the quad begins half a
    // pixel earlier. Pixel 5 then samples at (5 - 4.5) / 2 = 0.25, the exact centre of the first
    // of two texels, and linear filtering has nothing to blend in.
    const ScreenVertex screen[4] = {{4.5f, 6.5f, 0, 1, ~0u, 0, 0},
                                    {6.5f, 6.5f, 0, 1, ~0u, 1, 0},
                                    {6.5f, 8.5f, 0, 1, ~0u, 1, 1},
                                    {4.5f, 8.5f, 0, 1, ~0u, 0, 1}};
    device->SetFVF(ScreenFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, screen, sizeof(ScreenVertex)), D3D_OK);
    ExpectPicture(ReadBackBuffer(), expected, 0, "texel_exact_screen");

    // Depth is cleared along with the colour this time: the first quad was drawn at depth 0, and
    // what it left in the depth buffer would hide a second quad lying farther away.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    const D3DMatrix projection = PixelProjection(Width, Height);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    // These corners are whole pixels, without the half-pixel shift of the screen-space quad, yet
    // the same picture is expected. Whoever changes the projection or the device's own offset must
    // keep both forms landing on the same pixels.
    const ColourVertex game[4] = {
        {5, 7, 0.1f, ~0u, 0, 0}, {7, 7, 0.1f, ~0u, 1, 0}, {7, 9, 0.1f, ~0u, 1, 1}, {5, 9, 0.1f, ~0u, 0, 1}};
    device->SetFVF(ColourFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, game, sizeof(ColourVertex)), D3D_OK);
    ExpectPicture(ReadBackBuffer(), expected, 0, "texel_exact_projected");
    texture->Release();
}

// Linear filtering where it changes the picture: a texture drawn twice its size or half a pixel
// off blends neighbouring texels, also right after a draw that lands texel for texel.
TEST_P(GLDeviceTest, LinearFilteringBlendsWhereTexelsAndPixelsDoNotLineUp)
{
    const std::vector<uint32_t> texels = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
    D3DTexture* texture = MakeTexture(2, 2, D3DFMT_A8R8G8B8, texels);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const D3DMatrix projection = PixelProjection(Width, Height);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetFVF(ColourFvf);
    const auto draw = [&](float x, float y, float size)
    {
        const ColourVertex quad[4] = {{x, y, 0.1f, ~0u, 0, 0},
                                      {x + size, y, 0.1f, ~0u, 1, 0},
                                      {x + size, y + size, 0.1f, ~0u, 1, 1},
                                      {x, y + size, 0.1f, ~0u, 0, 1}};
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ColourVertex)), D3D_OK);
    };
    // The texels are pure black or white, so the lowest byte, blue, stands for the whole grey
    // value. The red background has 0 there.
    const auto grey = [](uint32_t pixel) { return static_cast<int>(pixel & 0xFF); };
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF800000, 1.0f, 0);
    draw(1, 1, 2);
    // Four pixels for two texels. Pixel (6, 2) lies a quarter of the way along both axes of the
    // black and white checker, so white has a share of 0.25 * 0.75 twice, 0.375 in all, and 0.375
    // * 255 gives the 96 expected below.
    draw(5, 1, 4);
    draw(10.5f, 1, 2);
    const Picture picture = ReadBackBuffer();
    EXPECT_EQ(picture.At(1, 1), texels[0]);
    EXPECT_EQ(picture.At(2, 1), texels[1]);
    EXPECT_EQ(picture.At(1, 2), texels[2]);
    EXPECT_EQ(picture.At(2, 2), texels[3]);
    // Twice the size: pixel (6, 2) samples a quarter of the way between texel centres.
    EXPECT_NEAR(grey(picture.At(6, 2)), 96, 8);
    // Three quarters across and one quarter down: white has a share of 0.75 * 0.75 + 0.25 * 0.25 =
    // 0.625, and 0.625 * 255 is 159.
    EXPECT_NEAR(grey(picture.At(7, 2)), 159, 8);
    // Half a pixel right: each pixel samples half-way between two texels.
    EXPECT_NEAR(grey(picture.At(11, 1)), 128, 8);
    texture->Release();
}

// Winding is named as seen on the screen with y down: (0,0) (4,0) (0,4) runs clockwise.
TEST_P(GLDeviceTest, CullModeRemovesTrianglesOfItsWinding)
{
    struct Case
    {
        uint32_t cullMode;
        bool clockwise;
        bool drawn;
    };
    // The cull mode names the winding that is removed, so D3DCULL_CW drops the clockwise triangle
    // and keeps the other. OpenGL names the side by its own winding rule, which turns over when
    // the target's rows are counted the other way, so each mode is tried with both windings.
    const Case cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_NONE, false, true},
                          {D3DCULL_CW, true, false},  {D3DCULL_CW, false, true},
                          {D3DCULL_CCW, true, true},  {D3DCULL_CCW, false, false}};
    const D3DMatrix projection = PixelProjection(Width, Height);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetFVF(ColourFvf);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "cull " << test.cullMode << (test.clockwise ? " clockwise" : " anticlockwise"));
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->SetRenderState(D3DRS_CULLMODE, test.cullMode);
        const uint32_t red = 0xFFFF0000;
        const ColourVertex clockwise[3] = {{0, 0, 0, red, 0, 0}, {8, 0, 0, red, 0, 0}, {0, 8, 0, red, 0, 0}};
        // Exchanging the last two corners reverses the winding and keeps the covered area, so
        // pixel (1, 1), well inside the triangle, answers for both.
        const ColourVertex anticlockwise[3] = {clockwise[0], clockwise[2], clockwise[1]};
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, test.clockwise ? clockwise : anticlockwise,
                                          sizeof(ColourVertex)),
                  D3D_OK);
        EXPECT_EQ(ReadBackBuffer().At(1, 1), test.drawn ? red : 0xFF000000u);
    }
}

TEST_P(GLDeviceTest, AlphaTestKeepsTexelsAtOrAboveTheReference)
{
    // The alphas sit on both sides of the two references. With reference 1 only the first texel is
    // dropped; with 0x80 only the last is kept, and 0x7F misses it by a single step, so a rounding
    // slip or a strict comparison would show.
    const std::vector<uint32_t> texels = {0x00FFFFFF, 0x01FFFFFF, 0x7FFFFFFF, 0x80FFFFFF};
    D3DTexture* texture = MakeTexture(4, 1, D3DFMT_A8R8G8B8, texels);
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    for (uint32_t reference : {1u, 0x80u})
    {
        SCOPED_TRACE(reference);
        device->SetRenderState(D3DRS_ALPHAREF, reference);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // The rectangle is white and opaque, so a texel that passes must arrive unchanged, its own
        // low alpha included. Where the test fails, the black of the clear stays.
        FillScreenRect(0, 0, 4, 1, 0xFFFFFFFF);
        const Picture picture = ReadBackBuffer();
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(picture.At(x, 0), (texels[x] >> 24) >= reference ? texels[x] : 0xFF000000u)
                << "texel " << x;
    }
    texture->Release();
}

TEST_P(GLDeviceTest, OpaqueFormatSamplesFullAlpha)
{
    // The unused top byte of the texel is 0 on purpose, and the target is cleared to alpha 0, so
    // the 0xFF expected below can come neither from the texture's memory nor from the background.
    D3DTexture* texture = MakeTexture(1, 1, D3DFMT_X8R8G8B8, {0x00336699});
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    FillScreenRect(0, 0, 1, 1, 0xFFFFFFFF);
    EXPECT_EQ(ReadBackBuffer().At(0, 0), 0xFF336699u);
    texture->Release();
}

TEST_P(GLDeviceTest, ClearCoversTheViewportAndTheGivenRectanglesWithinIt)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const D3DViewport viewport = {3, 2, 5, 4, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // Rectangles are given as left, top, right, bottom in target coordinates and cut to the
    // viewport, which spans columns 3 to 7 and rows 2 to 5. One pixel of each is left: (3, 2) of
    // the first and (7, 5) of the second.
    const D3DRect rects[2] = {{0, 0, 4, 3}, {7, 5, 20, 20}};
    ASSERT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    Picture expected = Filled(Width, Height, 0xFF000000);
    FillRect(expected, 3, 2, 8, 6, 0xFFFF0000);
    FillRect(expected, 3, 2, 4, 3, 0xFF00FF00);
    FillRect(expected, 7, 5, 8, 6, 0xFF00FF00);
    ExpectPicture(ReadBackBuffer(), expected, 0, "clear_viewport");

    // This viewport would run to column 18, past the target's right edge, and is refused instead
    // of being trimmed.
    const D3DViewport outside = {10, 0, 8, 4, 0.0f, 1.0f};
    EXPECT_EQ(device->SetViewport(&outside), D3DERR_INVALIDCALL);
}

TEST_P(GLDeviceTest, ViewportPlacesAndScissorCutsTheDrawing)
{
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const D3DViewport viewport = {8, 4, 8, 8, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    // The projection is made for the viewport's 8 x 8 pixels, not for the target, so the quad from
    // 0 to 8 fills the viewport exactly, wherever that lies.
    const D3DMatrix projection = PixelProjection(8, 8);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    // The scissor rectangle is in target coordinates, not relative to the viewport: it lets
    // through columns 9 to 11 and rows 4 to 6, which is 3 x 3 pixels of the 8 x 8 quad.
    const D3DRect scissor = {9, 4, 12, 7};
    device->SetScissorRect(&scissor);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    device->SetFVF(ColourFvf);
    const uint32_t blue = 0xFF0000FF;
    const ColourVertex quad[4] = {
        {0, 0, 0, blue, 0, 0}, {8, 0, 0, blue, 0, 0}, {8, 8, 0, blue, 0, 0}, {0, 8, 0, blue, 0, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ColourVertex)), D3D_OK);
    Picture expected = Filled(Width, Height, 0xFF000000);
    FillRect(expected, 9, 4, 12, 7, blue);
    ExpectPicture(ReadBackBuffer(), expected, 0, "scissor");

    // The rectangle stays set and just the test is switched off. The same quad must now cover the
    // whole viewport, columns 8 to 15 and rows 4 to 11.
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ColourVertex)), D3D_OK);
    FillRect(expected, 8, 4, 16, 12, blue);
    ExpectPicture(ReadBackBuffer(), expected, 0, "viewport");
}

// Edges that run through pixel centres keep Direct3D's top-left rule: a quad over (2, 3) ..
// (5, 6) covers the pixels from (2, 3) up to, not including, column 5 and row 6, whichever way
// the target counts its rows.
TEST_P(GLDeviceTest, EdgesThroughPixelCentresFollowTheTopLeftRule)
{
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const uint32_t white = 0xFFFFFFFF;
    // Unlike the other screen-space quads here, this one is not shifted by half a pixel. All four
    // edges run exactly through pixel centres, so the tie rule alone decides that 3 x 3 pixels are
    // covered.
    const ScreenVertex quad[4] = {{2, 3, 0.5f, 1, white, 0, 0},
                                  {5, 3, 0.5f, 1, white, 0, 0},
                                  {5, 6, 0.5f, 1, white, 0, 0},
                                  {2, 6, 0.5f, 1, white, 0, 0}};
    ASSERT_EQ(device->SetFVF(ScreenFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    Picture expected = Filled(Width, Height, 0xFF000000);
    FillRect(expected, 2, 3, 5, 6, white);
    ExpectPicture(ReadBackBuffer(), expected, 0, "top_left_rule");
}

TEST_P(GLDeviceTest, DepthTestHidesFartherDrawingUnlessSwitchedOff)
{
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    // Covers the pixels from (0, 0) to (3, 3). The vertices are already in screen space, so z is
    // the depth that gets compared, without a projection in between.
    const auto quadAt = [&](float z, uint32_t colour)
    {
        const ScreenVertex quad[4] = {{-0.5f, -0.5f, z, 1, colour, 0, 0},
                                      {3.5f, -0.5f, z, 1, colour, 0, 0},
                                      {3.5f, 3.5f, z, 1, colour, 0, 0},
                                      {-0.5f, 3.5f, z, 1, colour, 0, 0}};
        device->SetFVF(ScreenFvf);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    };
    quadAt(0.2f, 0xFFFF0000);
    quadAt(0.6f, 0xFF00FF00);
    EXPECT_EQ(ReadBackBuffer().At(1, 1), 0xFFFF0000u);
    // Writing without testing: the renderer sends test on with the ALWAYS function.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    // The nearer depth 0.2 is still stored, so blue appears only if ALWAYS lets it through.
    quadAt(0.6f, 0xFF0000FF);
    EXPECT_EQ(ReadBackBuffer().At(1, 1), 0xFF0000FFu);
    device->SetRenderState(D3DRS_ZENABLE, 0);
    // The function goes back to LESSEQUAL so that ALWAYS cannot be what lets the white quad
    // through: it lies at 0.9, behind what was drawn before, and shows just because testing is
    // off.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    quadAt(0.9f, 0xFFFFFFFF);
    EXPECT_EQ(ReadBackBuffer().At(1, 1), 0xFFFFFFFFu);
}

// A target starts with no depth buffer of its own until a draw tests depth: clears of the
// whole target, clears of a part and a fresh back buffer's far depth must all read as if the
// buffer had been there from the start, in the back buffer and in a render target alike.
TEST_P(GLDeviceTest, DepthClearsHoldThroughTheFirstDepthTestedDraw)
{
    D3DTexture* texture = nullptr;
    D3DSurface* textureLevel = nullptr;
    D3DSurface* backBuffer = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeTargets(texture, textureLevel, backBuffer));
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetFVF(ScreenFvf);
    const auto quadAt = [&](float z, uint32_t colour)
    {
        const ScreenVertex quad[4] = {{-0.5f, -0.5f, z, 1, colour, 0, 0},
                                      {3.5f, -0.5f, z, 1, colour, 0, 0},
                                      {3.5f, 3.5f, z, 1, colour, 0, 0},
                                      {-0.5f, 3.5f, z, 1, colour, 0, 0}};
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    };
    for (D3DSurface* target : {backBuffer, textureLevel})
    {
        SCOPED_TRACE(target == backBuffer ? "back buffer" : "render target");
        ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // No draw may come between these clears, as the first depth-tested draw is what is being
        // tried. Depth is then 0.5 overall and 0 in the 2 x 2 corner: the quad at 0.6 fails
        // everywhere, and the one at 0.4 passes except in the corner, which stays black.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
        const D3DRect corner = {0, 0, 2, 2};
        ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
        quadAt(0.6f, 0xFF00FF00);
        quadAt(0.4f, 0xFF0000FF);
        Picture expected = Filled(Width, Height, 0xFF000000);
        FillRect(expected, 0, 0, 4, 4, 0xFF0000FF);
        FillRect(expected, 0, 0, 2, 2, 0xFF000000);
        ExpectPicture(Read(target), expected, 0, "depth_clears");

        // By now the target's depth has been used, so this takes the ordinary path. The clear to 1
        // must also wipe out the corner's 0, or the quad at 0.95 would leave a 2 x 2 hole.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
        quadAt(0.95f, 0xFF00FFFF);
        FillRect(expected, 0, 0, 4, 4, 0xFF00FFFF);
        ExpectPicture(Read(target), expected, 0, "depth_clear_after_first_test");
    }
    // A new back buffer's depth is at the far end.
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    // The reference to the old back buffer is given up before Reset replaces that surface, and the
    // new one is fetched afterwards. Lighting and vertex format are set again because a Direct3D
    // reset returns states to their defaults.
    backBuffer->Release();
    ASSERT_EQ(device->Reset(Width, Height), D3D_OK);
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetFVF(ScreenFvf);
    quadAt(0.9f, 0xFFFF0000);
    EXPECT_EQ(Read(backBuffer).At(1, 1), 0xFFFF0000u);
    backBuffer->Release();
    textureLevel->Release();
    texture->Release();
}

// A read-back of some rows brings those rows, top row first wherever the target lies, and
// leaves the destination's other rows as they were.
TEST_P(GLDeviceTest, RowReadBackCopiesJustTheRowsAskedFor)
{
    D3DTexture* texture = nullptr;
    D3DSurface* textureLevel = nullptr;
    D3DSurface* backBuffer = nullptr;
    ASSERT_NO_FATAL_FAILURE(MakeTargets(texture, textureLevel, backBuffer));
    D3DSurface* copy = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(Width, Height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy),
              D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    constexpr uint32_t untouched = 0x12345678;
    for (D3DSurface* target : {backBuffer, textureLevel})
    {
        SCOPED_TRACE(target == backBuffer ? "back buffer" : "render target");
        ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // Draws a diagonal of single pixels, each row with its own red value: row 0 gets
        // 0xFF010000 at column 0, row 1 gets 0xFF020000 at column 1. Rows that arrive reversed or
        // shifted thus differ both in colour and in place.
        for (uint32_t row = 0; row < Height; ++row)
            FillScreenRect(static_cast<float>(row), static_cast<float>(row), static_cast<float>(row + 1),
                           static_cast<float>(row + 1), 0xFF000000u | (row + 1) << 16);
        const Picture drawn = Read(target);

        D3DLockedRect locked{};
        ASSERT_EQ(copy->LockRect(&locked, nullptr, 0), D3D_OK);
        // Marks the whole copy with a value that is never drawn, so that a row written without
        // being asked for can be told from one left alone.
        std::fill_n(static_cast<uint32_t*>(locked.pBits), Width * Height, untouched);
        copy->UnlockRect();
        // Starting at the last row and asking for two goes one row past the end. The call must
        // fail as a whole, and the comparison below also shows whether it wrote to the last row.
        EXPECT_EQ(device->GetRenderTargetRows(target, copy, Height - 1, 2), D3DERR_INVALIDCALL);
        // The numbers are the first row and the row count, so rows 3 to 7 are copied. In the
        // expected picture that is the span from 3 * Width up to 8 * Width.
        ASSERT_EQ(device->GetRenderTargetRows(target, copy, 3, 5), D3D_OK);
        Picture expected = Filled(Width, Height, untouched);
        std::copy(drawn.pixels.begin() + 3 * Width, drawn.pixels.begin() + 8 * Width,
                  expected.pixels.begin() + 3 * Width);
        ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const auto* pixels = static_cast<const uint32_t*>(locked.pBits);
        ExpectPicture({Width, Height, std::vector<uint32_t>(pixels, pixels + Width * Height)}, expected, 0,
                      "row_read_back");
        copy->UnlockRect();
    }
    // The back buffer becomes the target again before the references go, so the texture's level is
    // no longer drawn into when it is released.
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    copy->Release();
    backBuffer->Release();
    textureLevel->Release();
    texture->Release();
}

TEST_P(GLDeviceTest, RenderTargetTextureIsDrawnIntoReadBackAndSampledTopRowFirst)
{
    D3DTexture* target = nullptr;
    ASSERT_EQ(
        device->CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    D3DSurface* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    D3DSurface* backBuffer = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    D3DLockedRect locked{};
    // A render-target texture has no pixels the program may lock; they are read back through a
    // surface copy instead.
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);

    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    D3DViewport viewport{};
    // Changing the target also resets the viewport to the new target's full size. The drawing
    // below relies on that, as no viewport is set for the 8 x 4 surface.
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 8u);
    EXPECT_EQ(viewport.Height, 4u);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x40102030, 1.0f, 0);
    FillScreenRect(0, 0, 3, 1, 0xFFFFFF00);
    Picture expected = Filled(8, 4, 0x40102030);
    FillRect(expected, 0, 0, 3, 1, 0xFFFFFF00);
    ExpectPicture(Read(surface), expected, 0, "render_target");

    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, target);
    // Takes alpha from the texture alone, so the 0x40 stored in the target must appear on the back
    // buffer although the rectangle's vertices are opaque.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // The 8 x 4 texture is drawn at its own size. Its yellow mark lies in the top row, so it must
    // appear in row 4; a target sampled with its rows upside down would show it in row 7.
    FillScreenRect(4, 4, 12, 8, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    Picture drawn = Filled(Width, Height, 0xFF000000);
    FillRect(drawn, 4, 4, 12, 8, 0x40102030);
    FillRect(drawn, 4, 4, 7, 5, 0xFFFFFF00);
    ExpectPicture(ReadBackBuffer(), drawn, 0, "render_target_sampled");
    backBuffer->Release();
    surface->Release();
    target->Release();
}

// The loader thread fills pixel buffers without OpenGL; the device uploads at the next bind,
// and again after each later change.
TEST_P(GLDeviceTest, TexturePixelsWrittenOnAnotherThreadAppearAtTheNextDraw)
{
    D3DTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // The thread is joined before the draw, so the pixels are never written and read at once, and
    // it has no OpenGL context. Whatever the device notes about the change must therefore be
    // possible without OpenGL calls.
    const auto fill = [&](uint32_t colour)
    {
        std::thread loader(
            [&]
            {
                D3DLockedRect locked{};
                ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
                *static_cast<uint32_t*>(locked.pBits) = colour;
                ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
            });
        loader.join();
    };
    device->SetRenderState(D3DRS_LIGHTING, 0);
    // The texture is bound once for both rounds. The second colour appears only if the device
    // notices the change on a texture that is already bound, not just when a new one is set.
    device->SetTexture(0, texture);
    for (uint32_t colour : {0xFF123456u, 0xFF654321u})
    {
        fill(colour);
        FillScreenRect(0, 0, 1, 1, 0xFFFFFFFF);
        EXPECT_EQ(ReadBackBuffer().At(0, 0), colour);
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST_P(GLDeviceTest, SimulatedLossAnswersOnceAtSceneStartAndHoldsUntilReset)
{
    D3DTexture* texture = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0xFFFFFFFF});
    device->SetTexture(0, texture);
    // A texture gets its OpenGL name when a draw first uses it, so one is drawn before the name is
    // read. The name is kept in a variable because the texture object is released before the check
    // at the end.
    FillScreenRect(0, 0, 1, 1, 0xFFFFFFFF);
    device->SetTexture(0, nullptr);
    const GLuint name = texture->GetDeviceObjects().texture;
    ASSERT_TRUE(glIsTexture(name));

    EXPECT_EQ(device->BeginScene(), D3D_OK);
    // This only arranges the loss: the device still reports itself ready until the next
    // BeginScene, which is the call that answers D3DERR_DEVICELOST. From then on it waits for a
    // Reset, and Present fails as well.
    device->SimulateDeviceLoss();
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Present(), D3DERR_DEVICELOST);
    texture->Release(); // as the engine's unloading does
    ASSERT_EQ(device->Reset(32, 8), D3D_OK);
    // By the end of Reset the released texture's OpenGL name has to be gone too, or each loss
    // would leave such names behind.
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(ReadBackBuffer().width, 32u);
}

// A shader pair writes Direct3D clip space; the device turns it into OpenGL's with the same
// half-pixel convention as the fixed function.
TEST_P(GLDeviceTest, ShaderPairDrawsWithItsConstants)
{
    D3DVertexShader* vertexShader = nullptr;
    D3DPixelShader* pixelShader = nullptr;
    ASSERT_EQ(
        device->CreateVertexShader("void main() {\n"
                                   "  vec4 p = gl_Vertex;\n"
                                   "  gl_Position = vec4(dot(p, vsConstants[0]), dot(p, vsConstants[1]),\n"
                                   "                     dot(p, vsConstants[2]), dot(p, vsConstants[3]));\n"
                                   "}\n",
                                   &vertexShader),
        D3D_OK);
    ASSERT_EQ(device->CreatePixelShader("void main() { gl_FragColor = psConstants[1]; }\n", &pixelShader),
              D3D_OK);
    // The failing call is given the pointer that holds the good shader, which is used and released
    // further down, so a refused creation must leave that pointer as it was.
    EXPECT_EQ(device->CreatePixelShader("not a shader", &pixelShader), D3DERR_INVALIDCALL);

    // The byte offsets must match ColourVertex: three floats of position at 0, the packed colour
    // at 12 and two floats of texture coordinates at 16.
    const D3DVertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                         {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                         {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                         D3DDECL_END};
    D3DVertexDeclaration* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    // Constants: the transposed pixel projection, as the engine feeds its transforms.
    const D3DMatrix projection = PixelProjection(Width, Height);
    // Direct3D multiplies a row vector by the matrix, so each result component is the dot product
    // of the position and a matrix column. Turning columns into rows puts one such column in each
    // constant, ready for the shader's four dot products.
    float rows[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            rows[row * 4 + column] = projection.m[column][row];
    const float colour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device->SetVertexShaderConstantF(0, rows, 4);
    // The colour goes into register 1, which the pixel shader reads, so a device that ignored the
    // start register would not draw green. The vertices below carry colour 0, which rules them out
    // as its source.
    device->SetPixelShaderConstantF(1, colour, 1);
    device->SetVertexDeclaration(declaration);
    device->SetVertexShader(vertexShader);
    device->SetPixelShader(pixelShader);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const ColourVertex quad[4] = {
        {2, 1, 0, 0, 0, 0}, {5, 1, 0, 0, 0, 0}, {5, 3, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ColourVertex)), D3D_OK);
    Picture expected = Filled(Width, Height, 0xFF000000);
    FillRect(expected, 2, 1, 5, 3, 0xFF00FF00);
    ExpectPicture(ReadBackBuffer(), expected, 0, "shader_pair");

    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    declaration->Release();
    vertexShader->Release();
    pixelShader->Release();
}

TEST_P(GLDeviceTest, FormatsAndCapabilitiesMatchWhatTheDeviceDraws)
{
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8})
        EXPECT_EQ(device->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format),
                  D3D_OK);
    // What the query refuses, creation must refuse too. A caller that asks first and one that
    // simply tries then come to the same answer, and no texture is left to release.
    for (D3DFORMAT format : {D3DFMT_A8B8G8R8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4})
    {
        EXPECT_EQ(device->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, format),
                  D3DERR_NOTAVAILABLE);
        D3DTexture* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, format, D3DPOOL_MANAGED, &texture), D3DERR_NOTAVAILABLE);
    }
    D3DCaps caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.TextureCaps & (D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY), 0u);
    EXPECT_EQ(caps.MaxPrimitiveCount, 1048575u);
    D3DQuery* query = nullptr;
    EXPECT_EQ(device->CreateQuery(D3DQUERYTYPE_RESOURCEMANAGER, &query), D3DERR_NOTAVAILABLE);
}

// A shown window of the back buffer's size, so that frames start out drawn straight into it.
class GLFramePathTest : public GLPixelFixture
{
protected:
    // No alpha bits are asked for here, unlike in GLDeviceTest, so the frames of this fixture and
    // those built on it keep to opaque colours.
    void SetUp() override
    {
        windowWidth = Width;
        windowHeight = Height;
        GLPixelFixture::SetUp();
        device->SimulateShownWindow();
    }

    // A picture with a known top-left: a red 2 x 1 block in the corner over blue.
    void DrawCornerMark()
    {
        device->SetRenderState(D3DRS_LIGHTING, 0);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0), D3D_OK);
        FillScreenRect(0, 0, 2, 1, 0xFFFF0000);
    }
    // Must stay in step with DrawCornerMark. The mark keeps its 2 x 1 pixels at each size, so it
    // also describes a back buffer that was reset to another one, and its corner shows a picture
    // that was flipped or mirrored.
    Picture CornerMark(uint32_t width, uint32_t height)
    {
        Picture picture = Filled(width, height, 0xFF0000FF);
        FillRect(picture, 0, 0, 2, 1, 0xFFFF0000);
        return picture;
    }

    // What the window shows after Present (or holds in its back buffer), row 0 at the top.
    Picture ReadWindow(GLenum buffer = GL_FRONT)
    {
        // Takes the size from the fixture's members, which the tests that resize the window by SDL
        // do not update, so it should not be used after such a resize. OpenGL delivers the bottom
        // row first: picture row 0 is therefore copied from row height - 1 of what was read.
        Picture picture = Filled(static_cast<uint32_t>(windowWidth), static_cast<uint32_t>(windowHeight), 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(buffer);
        std::vector<uint32_t> rows(picture.pixels.size());
        glReadPixels(0, 0, windowWidth, windowHeight, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
        for (uint32_t y = 0; y < picture.height; ++y)
            std::copy_n(rows.begin() + (picture.height - 1 - y) * picture.width, picture.width,
                        picture.pixels.begin() + y * picture.width);
        // The window may have no alpha channel, and what is read for it then says nothing about
        // the frame. It is set to opaque so that the word can be compared with a drawn colour.
        for (uint32_t& pixel : picture.pixels)
            pixel |= 0xFF000000u;
        return picture;
    }
};

// Frames go straight into the window exactly while it has the back buffer's size: a reset to
// another size scales them onto it (upright), one back to the window's size draws straight in
// again, and a window resized under the device moves the next frame off it.
TEST_F(GLFramePathTest, FramesFollowTheWindowsSizeThroughResetsAndResizes)
{
    EXPECT_TRUE(device->DrawsIntoWindow());

    ASSERT_EQ(device->Reset(Width / 2, Height / 2), D3D_OK);
    EXPECT_FALSE(device->DrawsIntoWindow());
    EXPECT_EQ(ReadBackBuffer().At(0, 0), 0xFF000000u) << "a new back buffer starts black";
    DrawCornerMark();
    ExpectPicture(ReadBackBuffer(), CornerMark(Width / 2, Height / 2), 0, "half_size_frame");
    ASSERT_EQ(device->Present(), D3D_OK);
    // Scaled twice over with linear filtering: the mark's middle stays red, the far corners blue.
    const Picture shown = ReadWindow();
    // The centre of window pixel (1, 0) falls at (0.75, 0.25) in the half-size frame. That is
    // between the centres of the two red pixels and above the centre of the first row, so no blue
    // is mixed in and the red is exact.
    EXPECT_EQ(shown.At(1, 0), 0xFFFF0000u);
    EXPECT_EQ(shown.At(0, Height - 1), 0xFF0000FFu);
    EXPECT_EQ(shown.At(Width - 1, 0), 0xFF0000FFu);

    ASSERT_EQ(device->Reset(Width, Height), D3D_OK);
    EXPECT_TRUE(device->DrawsIntoWindow());
    DrawCornerMark();
    ExpectPicture(ReadBackBuffer(), CornerMark(Width, Height), 0, "window_frame");
    ASSERT_EQ(device->Present(), D3D_OK);
    ExpectPicture(ReadBackBuffer(), CornerMark(Width, Height), 0, "window_frame_presented");
    ExpectPicture(ReadWindow(), CornerMark(Width, Height), 0, "window_shown");

    SDL_SetWindowSize(window, Width * 2, Height * 2);
    // The size is looked at again within Present, so this frame ends before the path changes, and
    // the next one is drawn off the window. The back buffer keeps its own size throughout.
    ASSERT_EQ(device->Present(), D3D_OK);
    EXPECT_FALSE(device->DrawsIntoWindow());
    DrawCornerMark();
    ExpectPicture(ReadBackBuffer(), CornerMark(Width, Height), 0, "resized_frame");
}

// A window that changes its size before the first frame (as one does when it is shown full
// screen) has that frame drawn for its new size.
TEST_F(GLFramePathTest, FollowingTheWindowsSizeChoosesThePathBeforeTheNextFrame)
{
    ASSERT_TRUE(device->DrawsIntoWindow());
    SDL_SetWindowSize(window, Width * 2, Height * 2);
    // No Present comes before this check: the call alone has to move the drawing off the window,
    // so that even the first frame is drawn the right way.
    device->FollowWindowSize();
    EXPECT_TRUE(device->CopiesOntoWindow());
    DrawCornerMark();
    ExpectPicture(ReadBackBuffer(), CornerMark(Width, Height), 0, "grown_window_frame");

    SDL_SetWindowSize(window, Width, Height);
    device->FollowWindowSize();
    EXPECT_TRUE(device->DrawsIntoWindow());
    DrawCornerMark();
    ExpectPicture(ReadBackBuffer(), CornerMark(Width, Height), 0, "fitting_window_frame");
}

// A shown window larger than the back buffer: Present scales frames onto it.
class GLScaledPresentTest : public GLFramePathTest
{
protected:
    void SetUp() override
    {
        // Calls the root fixture directly and passes over GLFramePathTest's SetUp, which would
        // give the window the back buffer's size and leave nothing to scale. A derived class may
        // set its own window size before it gets here.
        GLPixelFixture::SetUp();
        device->SimulateShownWindow();
        ASSERT_TRUE(device->CopiesOntoWindow());
    }

    // PreparePresent on a thread of its own, the context current there meanwhile.
    void PrepareOnAnotherThread()
    {
        // An OpenGL context can be current on one thread at a time, so it is let go here, taken
        // and let go by the other thread, and taken back after the join. The result travels
        // through a plain bool, which the join makes readable, and is checked once this thread has
        // the context again.
        ASSERT_EQ(SDL_GL_MakeCurrent(window, nullptr), 0);
        bool prepared = false;
        std::thread preparing(
            [&]
            {
                if (SDL_GL_MakeCurrent(window, context) == 0)
                {
                    device->PreparePresent();
                    prepared = SDL_GL_MakeCurrent(window, nullptr) == 0;
                }
                // SDL did not start this thread and so cannot know when it ends. The call frees
                // what SDL keeps for it.
                SDL_TLSCleanup();
            });
        preparing.join();
        ASSERT_EQ(SDL_GL_MakeCurrent(window, context), 0);
        ASSERT_TRUE(prepared) << SDL_GetError();
    }
};

// Preparing the present on another thread leaves the frames as they were: the next frame is
// drawn into the back buffer, not into the window the copy went to, and shows as an unprepared
// one does; so does a frame drawn over a present prepared after it.
TEST_F(GLScaledPresentTest, APreparedPresentShowsTheSameFrames)
{
    DrawCornerMark();
    ASSERT_EQ(device->Present(), D3D_OK);
    const Picture unprepared = ReadWindow();
    ASSERT_EQ(unprepared.At(1, 0), 0xFFFF0000u);
    // The back buffer turns green before the first preparation, so a present that showed what was
    // prepared instead of the frame drawn afterwards could not match the picture kept above.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);

    for (const char* name : {"first_frame", "frame_after_a_present"})
    {
        PrepareOnAnotherThread();
        DrawCornerMark();
        ExpectPicture(ReadBackBuffer(), CornerMark(Width, Height), 0, std::string(name) + "_drawn");
        ASSERT_EQ(device->Present(), D3D_OK);
        ExpectPicture(ReadWindow(), unprepared, 0, std::string(name) + "_shown");
    }
}

struct ScaledCopyCase
{
    // Also serves as the end of the test's name, where GoogleTest accepts just letters, digits and
    // underscores.
    const char* name;
    int windowWidth;
    int windowHeight;
    bool keepShape;
};

// A shown window of another size than the back buffer, one per case. The back buffer has the
// game's size: rounding in the sampling positions shows at such sizes, not at a few pixels.
class GLScaledCopyTest : public GLScaledPresentTest, public ::testing::WithParamInterface<ScaledCopyCase>
{
protected:
    static constexpr uint32_t PictureWidth = 1024;
    static constexpr uint32_t PictureHeight = 768;

    void SetUp() override
    {
        windowWidth = GetParam().windowWidth;
        windowHeight = GetParam().windowHeight;
        GLScaledPresentTest::SetUp();
        // The base SetUp runs with the window's size from the case and the fixture's small back
        // buffer; the reset then brings in the large one. None of the listed windows is 1024 x
        // 768, so frames are still copied and not drawn straight in.
        ASSERT_EQ(device->Reset(PictureWidth, PictureHeight), D3D_OK);
        device->SetKeepShape(GetParam().keepShape);
    }

    // Every pixel of the back buffer a colour of its own, from a texture drawn texel for pixel.
    void DrawEveryPixelApart()
    {
        std::vector<uint32_t> texels(PictureWidth * PictureHeight);
        // The product wraps at 32 bits and the shift leaves 24, so the opaque alpha is never
        // touched: i = 1 gives 0xFF9E3779. Neighbours get very different colours, so sampling even
        // slightly beside the right place changes the result visibly.
        for (uint32_t i = 0; i < texels.size(); ++i)
            texels[i] = 0xFF000000u | (i * 2654435761u >> 8);
        D3DTexture* texture = MakeTexture(PictureWidth, PictureHeight, D3DFMT_A8R8G8B8, texels);
        device->SetTexture(0, texture);
        device->SetRenderState(D3DRS_LIGHTING, 0);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // With the edges at -0.5 and 1023.5, pixel centres 0 to 1023 meet the texel centres, and
        // the texture is copied without any blending.
        const float right = PictureWidth - 0.5f;
        const float bottom = PictureHeight - 0.5f;
        const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, ~0u, 0, 0},
                                      {right, -0.5f, 0, 1, ~0u, 1, 0},
                                      {right, bottom, 0, 1, ~0u, 1, 1},
                                      {-0.5f, bottom, 0, 1, ~0u, 0, 1}};
        device->SetFVF(ScreenFvf);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex)), D3D_OK);
        device->SetTexture(0, nullptr);
        texture->Release();
    }

    // What a framebuffer blit of the picture onto the window's view leaves in the window's back
    // buffer, filtered linearly where it scales, over black.
    Picture BlitOntoWindow(const Picture& picture)
    {
        const int width = static_cast<int>(PictureWidth);
        const int height = static_cast<int>(PictureHeight);
        const ViewRect view = ShowBackBuffer(width, height, windowWidth, windowHeight, GetParam().keepShape);
        GLuint texture = 0;
        GLuint framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The picture's top row goes in first, which to OpenGL is the bottom of the texture. The
        // image is therefore upside down in there, and the blit has to turn it over.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     picture.pixels.data());
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // A scissor rectangle left over from drawing would cut both the clear and the blit, and
        // the bars or a part of the picture would be lost.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const bool unscaled = view.width == width && view.height == height;
        // The target's top edge is given before its bottom edge, which flips the picture upright,
        // since window rows count from the bottom. With view.y 32 and a height of 960 in a window
        // 1024 high, it runs from 992 down to 32.
        glBlitFramebuffer(0, 0, width, height, view.x, windowHeight - view.y, view.x + view.width,
                          windowHeight - view.y - view.height, GL_COLOR_BUFFER_BIT,
                          unscaled ? GL_NEAREST : GL_LINEAR);
        // Reads the back buffer because nothing has been swapped: the comparison picture is never
        // presented.
        const Picture blitted = ReadWindow(GL_BACK);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        return blitted;
    }
};

// The cases cover different roundings: 1200 x 900 scales by 1.171875 both ways, 1280 x 1024 by
// 1.25 with 64 rows left for bars, and 1920 x 1080 by 1.40625 with 480 columns left. 1366 x 768 is
// not scaled at all, 800 x 600 shrinks, and the last case uses two different scales.
INSTANTIATE_TEST_SUITE_P(WindowSizes, GLScaledCopyTest,
                         ::testing::Values(ScaledCopyCase{"odd_scale", 1200, 900, true},
                                           ScaledCopyCase{"bars_above", 1280, 1024, true},
                                           ScaledCopyCase{"bars_beside", 1920, 1080, true},
                                           ScaledCopyCase{"unscaled_bars_beside", 1366, 768, true},
                                           ScaledCopyCase{"smaller", 800, 600, true},
                                           ScaledCopyCase{"stretched", 1200, 1000, false}),
                         [](const ::testing::TestParamInfo<ScaledCopyCase>& info)
                         { return info.param.name; });

// The window shows the frame exactly as a framebuffer blit of the back buffer would: the same
// place, bars and filtering.
TEST_P(GLScaledCopyTest, TheWindowShowsTheBackBufferAsAFramebufferBlitDoes)
{
    DrawEveryPixelApart();
    // The comparison picture has to be made before Present, which then draws the device's own copy
    // over the same window buffer. The match must be exact in every pixel.
    const Picture expected = BlitOntoWindow(ReadBackBuffer());
    ASSERT_EQ(device->Present(), D3D_OK);
    ExpectPicture(ReadWindow(), expected, 0, std::string("copy_") + GetParam().name);
}

// Where nothing is copied onto the window, preparing does nothing to it.
TEST_F(GLFramePathTest, PreparingAPresentThatCopiesNothingLeavesTheWindowAlone)
{
    ASSERT_TRUE(device->DrawsIntoWindow());
    EXPECT_FALSE(device->CopiesOntoWindow());
    DrawCornerMark();
    // On this path the window's back buffer holds the frame itself. A copy or a clear made while
    // preparing would destroy what was just drawn.
    device->PreparePresent();
    ExpectPicture(ReadBackBuffer(), CornerMark(Width, Height), 0, "unprepared_frame");
}

} // namespace
} // namespace HV50
