// The back end's state commit and draws on the OpenGL device, read back from the back buffer.

#include "compat/D3DTexture.h"
#include "core/base/TMat4.h"
#include "core/render/TBlendMode.h"
#include "core/render/TVertexArray.h"
#include "tests/core/render/BackEndFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace HV50
{

namespace
{

struct Rgba
{
    float r, g, b, a;
};

// Alpha sits in the top byte of the packed colour but comes last in Rgba; 0x80336699 becomes r
// 0.2, g 0.4, b 0.6 and a 128 / 255.
Rgba Unpack(std::uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// The clamp stands in for the saturation of an 8-bit target: an additive sum above 1 must be
// expected as 255 and not spill into the next channel. Rounding is to nearest, so 108.6 becomes
// 109.
std::uint32_t Pack(const Rgba& c)
{
    const auto byte = [](float value)
    { return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Compares each of the four bytes on its own. A plain difference of the packed values would weigh
// an alpha error of 1 far more than a blue one.
bool Near(std::uint32_t actual, std::uint32_t expected, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((actual >> shift) & 0xFF) -
                     static_cast<int>((expected >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Owns a TRendererImpl on a small real device, with a scene opened in SetUp. A test clears, sets
// state and draws, then calls ReadBackBuffer once, after its last draw, because that ends the
// scene. Pixels come back row by row, so (x, y) is at y * Width + x.
class GLBackEndTest : public ::testing::Test
{
protected:
    static constexpr std::uint32_t Width = 16;
    static constexpr std::uint32_t Height = 12;

    void SetUp() override
    {
        OpenDevice(nullptr, Width, Height);
        device = DeviceFramework::Instance().GetDevice();
        impl = std::make_unique<TRendererImpl>();
        // Neutral state, so that a test sees just the effect it switches on: no depth, both
        // windings drawn, unfiltered texels, and an alpha reference of 0 that lets every texel
        // pass.
        impl->SetDepthTest(false);
        impl->SetDepthWrite(false);
        impl->SetCullMode(1);
        impl->SetTextureFilter(0);
        impl->SetTextureAddressMode(0, 0, 0);
        impl->SetWriteAlpha(true);
        impl->SetBlendSourceAlpha(true);
        impl->SetAlphaTestRef(0);
        ASSERT_TRUE(impl->BeginDraw());
    }
    void TearDown() override
    {
        // The renderer goes first, while the textures it was given still exist; then the fixture
        // gives up the references that MakeTexture collected.
        impl.reset();
        for (D3DTexture* texture : textures)
            texture->Release();
    }

    // Goes straight to the device, past the renderer's pending state. A failed assertion leaves
    // this helper but not the calling test.
    void Clear(std::uint32_t argb)
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0), D3D_OK);
    }

    // A surface texture of the given 0xAARRGGBB texels.
    std::shared_ptr<TTexture> MakeTexture(std::uint32_t width, std::uint32_t height,
                                          const std::vector<std::uint32_t>& texels)
    {
        D3DTexture* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        textures.push_back(texture);
        D3DLockedRect locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Copied row by row because the locked pitch may be larger than width * 4. The vector must
        // hold width * height texels.
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * width],
                        width * 4);
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        return std::make_shared<TestTexture>(static_cast<D3DBaseTexture*>(texture));
    }

    // Covers the pixels [left, right) x [top, bottom) with uv 0..1, in screen coordinates
    // (pixel centres on integers, so edges lie half a pixel before them).
    void DrawScreenQuad(float left, float top, float right, float bottom, std::uint32_t colour)
    {
        // Each vertex is x, y, depth, reciprocal w, colour, u, v. With left 3 and right 7 the
        // edges are 2.5 and 6.5, which cover the pixel centres 3 to 6; on a texture four texels
        // wide, pixel 3 samples u = 0.5 / 4, the centre of the first texel.
        const TVertexRhwColorUv quad[4] = {{left - 0.5f, top - 0.5f, 0.5f, 1.0f, colour, 0.0f, 0.0f},
                                           {right - 0.5f, top - 0.5f, 0.5f, 1.0f, colour, 1.0f, 0.0f},
                                           {right - 0.5f, bottom - 0.5f, 0.5f, 1.0f, colour, 1.0f, 1.0f},
                                           {left - 0.5f, bottom - 0.5f, 0.5f, 1.0f, colour, 0.0f, 1.0f}};
        impl->Draw(D3DPT_TRIANGLEFAN, TVertexArray::CreateRhwColorUv(quad, 4));
    }

    std::vector<std::uint32_t> ReadBackBuffer()
    {
        impl->EndDraw();
        return CopyBackBuffer(*device, Width, Height);
    }

    D3DDevice* device = nullptr;
    std::unique_ptr<TRendererImpl> impl;
    std::vector<D3DTexture*> textures;
};

// What each blend mode makes of source s (texel times white) over destination d, written as the
// blend equations the modes stand for.
Rgba Blended(std::int32_t mode, bool writeAlpha, bool sourceAlpha, const Rgba& s, const Rgba& d)
{
    // Mixes colour only; the alpha of 0 is a placeholder that the callers replace.
    const auto mix = [](const Rgba& s, const Rgba& d, float a) {
        return Rgba{s.r * a + d.r * (1 - a), s.g * a + d.g * (1 - a), s.b * a + d.b * (1 - a), 0};
    };
    // A mode without a case below would be expected as all zero, so a new mode needs its equation
    // here.
    Rgba out{};
    switch (mode)
    {
    case BlendAlpha:
        out = mix(s, d, s.a);
        // Alpha goes through the same factors as the colour, so the source alpha is squared. For
        // 0x60 over 0x80 that is 36.1 + 79.8, or 116.
        out.a = s.a * s.a + d.a * (1 - s.a);
        break;
    case BlendOpaque:
        out = {s.r, s.g, s.b, 1};
        break;
    case BlendAdditive:
        out = {s.r * s.a + d.r, s.g * s.a + d.g, s.b * s.a + d.b, s.a * s.a + d.a};
        break;
    case BlendDarken: // the drawn alpha is opaque, so the target's alpha is wiped
        out = {d.r * (1 - s.r), d.g * (1 - s.g), d.b * (1 - s.b), 0};
        break;
    case BlendMultiply:
        out = {d.r * s.r, d.g * s.g, d.b * s.b, d.a * s.a};
        break;
    case BlendCopy:
        out = {s.r, s.g, s.b, sourceAlpha ? s.a : d.a};
        break;
    case BlendAccumulateAlpha:
        // Here writeAlpha decides whether the colour is mixed in or left as it was, while the
        // alpha sum depends on sourceAlpha alone: 0x60 over 0x80 gives 0xE0 with it and 0x80
        // without.
        out = writeAlpha ? mix(s, d, s.a) : d;
        out.a = (sourceAlpha ? s.a : 0) + d.a;
        break;
    }
    return out;
}

} // namespace

TEST_F(GLBackEndTest, BlendModesWithBothAlphaFlagsOverAKnownTarget)
{
    // Both alphas are partial and the colour channels differ, so a swapped factor or channel
    // changes the result. Red under BlendAlpha, for example, is 204 * 0.376 + 51 * 0.624 = 108.6.
    const std::uint32_t destination = 0x80336699;
    const std::uint32_t source = 0x60CC6633;
    Clear(destination);
    impl->SetTexture(MakeTexture(1, 1, {source}));
    int pixel = 0;
    // Each combination gets a pixel of its own, four per mode, filling rows of 16. The last pixel
    // has to stay free for the check at the end.
    for (std::int32_t mode = BlendAlpha; mode <= BlendAccumulateAlpha; ++mode)
        for (bool writeAlpha : {false, true})
            for (bool sourceAlpha : {false, true})
            {
                impl->SetBlendMode(mode);
                impl->SetWriteAlpha(writeAlpha);
                impl->SetBlendSourceAlpha(sourceAlpha);
                const float x = static_cast<float>(pixel % Width);
                const float y = static_cast<float>(pixel / Width);
                DrawScreenQuad(x, y, x + 1, y + 1, 0xFFFFFFFF);
                ++pixel;
            }

    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    pixel = 0;
    // Must nest exactly like the drawing loops, since the running pixel number is the link between
    // a result and its flags.
    for (std::int32_t mode = BlendAlpha; mode <= BlendAccumulateAlpha; ++mode)
        for (bool writeAlpha : {false, true})
            for (bool sourceAlpha : {false, true})
            {
                const std::uint32_t expected =
                    Pack(Blended(mode, writeAlpha, sourceAlpha, Unpack(source), Unpack(destination)));
                EXPECT_PRED3(Near, pixels[pixel], expected, 2)
                    << "mode " << mode << ", write alpha " << writeAlpha << ", blend source alpha "
                    << sourceAlpha << ": 0x" << std::hex << pixels[pixel] << " instead of 0x" << expected;
                ++pixel;
            }
    // Away from the quads the target is untouched.
    EXPECT_EQ(pixels.back(), destination);
}

TEST_F(GLBackEndTest, AlphaTestDiscardsTexelsBelowTheReference)
{
    Clear(0xFF000000);
    // One texel on each side of the reference: 0x7F is 127 and fails against 128, 0x80 is equal
    // and passes. Point sampling from SetUp keeps the two alphas from mixing, and BlendCopy
    // carries them to the target where they can be read.
    impl->SetTexture(MakeTexture(2, 1, {0x7FFF0000, 0x80FF0000}));
    impl->SetBlendMode(BlendCopy);
    impl->SetAlphaTestRef(0x180); // the low byte counts
    DrawScreenQuad(0, 0, 2, 1, 0xFFFFFFFF);
    impl->SetAlphaTestRef(0);
    DrawScreenQuad(0, 1, 2, 2, 0xFFFFFFFF);

    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[1], 0x80FF0000u);
    EXPECT_EQ(pixels[Width], 0x7FFF0000u);
    EXPECT_EQ(pixels[Width + 1], 0x80FF0000u);
}

TEST_F(GLBackEndTest, CullModesRemoveTheirWinding)
{
    struct Case
    {
        std::int32_t cullMode;
        bool clockwiseDrawn;
        bool counterClockwiseDrawn;
    };
    // Mode 1 draws both windings, 2 removes the clockwise triangle and 3 the counter-clockwise
    // one.
    const Case cases[] = {{1, true, true}, {2, false, true}, {3, true, false}};
    Clear(0xFF000000);
    impl->SetTexture(nullptr);
    impl->SetBlendMode(BlendOpaque);
    for (std::size_t row = 0; row < std::size(cases); ++row)
    {
        impl->SetCullMode(cases[row].cullMode);
        // Each mode has a band of four rows, so the three of them fill the 12 rows of the target.
        // The two triangles start at columns 0 and 8, and the pixel at each one's right-angled
        // corner is tested below.
        const float top = static_cast<float>(row * 4) - 0.5f;
        const std::uint32_t white = 0xFFFFFFFF;
        // On screen, with y growing downwards: right then down is clockwise.
        const TVertexRhwColorUv clockwise[3] = {{-0.5f, top, 0.5f, 1, white, 0, 0},
                                                {3.5f, top, 0.5f, 1, white, 0, 0},
                                                {-0.5f, top + 4, 0.5f, 1, white, 0, 0}};
        const TVertexRhwColorUv counterClockwise[3] = {{7.5f, top, 0.5f, 1, white, 0, 0},
                                                       {7.5f, top + 4, 0.5f, 1, white, 0, 0},
                                                       {11.5f, top, 0.5f, 1, white, 0, 0}};
        impl->Draw(D3DPT_TRIANGLELIST, TVertexArray::CreateRhwColorUv(clockwise, 3));
        impl->Draw(D3DPT_TRIANGLELIST, TVertexArray::CreateRhwColorUv(counterClockwise, 3));
    }
    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    for (std::size_t row = 0; row < std::size(cases); ++row)
    {
        const std::size_t y = row * 4;
        EXPECT_EQ(pixels[y * Width + 0] == 0xFFFFFFFF, cases[row].clockwiseDrawn) << cases[row].cullMode;
        EXPECT_EQ(pixels[y * Width + 8] == 0xFFFFFFFF, cases[row].counterClockwiseDrawn)
            << cases[row].cullMode;
    }
}

TEST_F(GLBackEndTest, AnUntexturedDrawPassesTheVertexColourAndAlpha)
{
    Clear(0xFF000000);
    // Green is bound and drawn first, so a texture left over after SetTexture(nullptr) would tint
    // the second pixel.
    impl->SetTexture(MakeTexture(1, 1, {0xFF00FF00}));
    impl->SetBlendMode(BlendCopy);
    DrawScreenQuad(0, 0, 1, 1, 0xFFFFFFFF);
    impl->SetTexture(nullptr);
    DrawScreenQuad(1, 0, 2, 1, 0x40A0B0C0);

    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    EXPECT_EQ(pixels[0], 0xFF00FF00u);
    EXPECT_EQ(pixels[1], 0x40A0B0C0u);
}

TEST_F(GLBackEndTest, ATexturedQuadAtPixelEdgesShowsEachTexelOnce)
{
    std::vector<std::uint32_t> texels(16);
    // Neighbours differ by 16 in red along a row and by 64 down a column, far beyond the tolerance
    // of 1. The largest index, 15, gives 240, 15 and 192, so no channel overflows its byte.
    for (std::uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000 | (i * 16) << 16 | (255 - i * 16) << 8 | (i % 4) * 64;
    Clear(0xFF000000);
    impl->SetTexture(MakeTexture(4, 4, texels));
    impl->SetBlendMode(BlendOpaque);
    impl->SetTextureFilter(1); // linear: any shift would mix neighbouring texels
    DrawScreenQuad(3, 2, 7, 6, 0xFFFFFFFF);

    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            EXPECT_PRED3(Near, pixels[(y + 2) * Width + x + 3], texels[y * 4 + x], 1) << x << ", " << y;
    // The pixels just left of and just below the quad keep the clear colour, so the quad did not
    // spill over.
    EXPECT_EQ(pixels[2 * Width + 2], 0xFF000000u);
    EXPECT_EQ(pixels[6 * Width + 3], 0xFF000000u);
}

TEST_F(GLBackEndTest, ToonShadingMultipliesLightMaterialTextureAndRamp)
{
    TMat4 projection;
    // Spans Width by Height units, so one unit is one pixel, and the larger y value comes first to
    // make y grow downwards as on screen.
    projection.SetOrtho(0.5f, Width + 0.5f, Height + 0.5f, 0.5f, 0.0f, 1.0f);
    ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMatrix*>(projection.m)),
              D3D_OK);
    // Blue tells an undrawn pixel from the black of an unlit one.
    Clear(0xFF0000FF);
    impl->SetShadeMode(3);
    impl->SetBlendMode(BlendOpaque);
    // Each factor halves a different channel: the texture green, the ramp red and the material
    // blue. All three together give 0x808080; a factor left out would leave its channel near 255.
    impl->SetTexture(MakeTexture(1, 1, {0xFFFF80FF}));
    impl->SetRampTexture(MakeTexture(1, 1, {0xFF80FFFF}));
    TMaterial material;
    material.diffuse = TColor(1.0f, 1.0f, 0.5f, 1.0f);
    impl->SetMaterial(material);
    TLight light; // white, shining along +z onto the quad's normal -z
    light.diffuse = TColor(1.0f, 1.0f, 1.0f, 1.0f);
    impl->SetLight(0, light);
    const auto drawQuad = [this](float left)
    {
        const TVertexNormalUv quad[4] = {{left - 0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0},
                                         {left + 3.5f, -0.5f, 0.5f, 0, 0, -1, 1, 0},
                                         {left + 3.5f, 3.5f, 0.5f, 0, 0, -1, 1, 1},
                                         {left - 0.5f, 3.5f, 0.5f, 0, 0, -1, 0, 1}};
        impl->Draw(D3DPT_TRIANGLEFAN, TVertexArray::CreateNormalUv(quad, 4));
    };
    drawQuad(0);
    // Without lights the surface is black.
    TDeviceStateCache unlit = impl->GetPendingState();
    // The lights are part of the pending state, so clearing them in a copy and handing it back
    // leaves material, texture and ramp as they were.
    unlit.lights.clear();
    impl->SetPendingState(unlit);
    drawQuad(8);

    const std::vector<std::uint32_t> pixels = ReadBackBuffer();
    EXPECT_PRED3(Near, pixels[0], 0xFF808080u, 2) << std::hex << pixels[0];
    EXPECT_PRED3(Near, pixels[Width + 1], 0xFF808080u, 2) << std::hex << pixels[Width + 1];
    EXPECT_EQ(pixels[Width + 9], 0xFF000000u) << std::hex << pixels[Width + 9];
    EXPECT_EQ(pixels[Width + 5], 0xFF0000FFu);
}

} // namespace HV50
