#pragma once

// A hidden SDL window with an OpenGL 2.1 compatibility context and a GL drawing device over a
// small back buffer, with helpers to draw and to read pictures back. A picture that does not
// match is written as a PNG into the working folder.

#include "compat/GLDevice.h"

#include <SDL2/SDL.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace HV50
{

// Vertex formats 0x144 (screen space) and 0x142 (transformed).
struct ScreenVertex
{
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
struct ColourVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};
constexpr uint32_t ScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr uint32_t ColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A picture as 0xAARRGGBB values, row 0 at the top.
struct Picture
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

class GLPixelFixture : public ::testing::Test
{
protected:
    static constexpr uint32_t Width = 16;
    static constexpr uint32_t Height = 12;

    void SetUp() override;
    void TearDown() override;

    // The render target's pixels.
    Picture Read(D3DSurface* target);
    Picture ReadBackBuffer();
    // Fills a screen-space rectangle (pixel edges) with one colour, as two triangles.
    void FillScreenRect(float left, float top, float right, float bottom, uint32_t colour);
    // A texture of the given 0xAARRGGBB texels.
    D3DTexture* MakeTexture(uint32_t width, uint32_t height, D3DFORMAT format,
                            const std::vector<uint32_t>& texels);
    // The projection the engine's 2D mode installs: game pixels with row 0 at the top.
    static D3DMatrix PixelProjection(float width, float height);
    // Compares per channel within `tolerance`; on a mismatch writes both pictures as PNG files.
    void ExpectPicture(const Picture& actual, const Picture& expected, int tolerance,
                       const std::string& name);

    // The window SetUp makes: by default larger than the back buffer, which it never shows.
    int windowWidth = 64;
    int windowHeight = 48;
    int windowAlphaBits = 0;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GLDevice> device;
};

} // namespace HV50
