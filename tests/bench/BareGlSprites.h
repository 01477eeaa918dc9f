#pragma once

// What the bare SDL + OpenGL peers draw with, as a Lua framework's renderer draws: textured
// quads in window pixels (y down), modulated by their vertex colour and alpha-blended, from one
// client-side vertex array.

#include <GL/gl.h>
#include <array>
#include <cstdint>
#include <vector>

namespace HV50
{

struct BareGlVertex
{
    float x, y, u, v;
    std::uint8_t colour[4];
};

// Two triangles over (x0, y0)-(x1, y1) showing the whole texture, white at the given alpha.
inline void AddBareGlQuad(std::vector<BareGlVertex>& vertices, float x0, float y0, float x1, float y1,
                          std::uint8_t alpha)
{
    for (const auto& [x, y, u, v] : {std::array<float, 4>{x0, y0, 0, 0},
                                     {x1, y0, 1, 0},
                                     {x1, y1, 1, 1},
                                     {x0, y0, 0, 0},
                                     {x1, y1, 1, 1},
                                     {x0, y1, 0, 1}})
        vertices.push_back({x, y, u, v, {255, 255, 255, alpha}});
}

// A picture of the given texels (0xAARRGGBB) as an OpenGL texture, filtered linearly.
inline GLuint UploadBareGlTexture(int width, int height, std::uint32_t (*texel)(int, int))
{
    std::vector<std::uint32_t> texels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texels.push_back(texel(x, y));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    return texture;
}

// Window pixels as coordinates, blending on, the vertex arrays pointing at vertices and the
// frame's clear colour set.
inline void SetUpBareGlSprites(int width, int height, const std::vector<BareGlVertex>& vertices)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(BareGlVertex), &vertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(BareGlVertex), &vertices[0].u);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(BareGlVertex), vertices[0].colour);
    glClearColor(0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1.0f);
}

} // namespace HV50
