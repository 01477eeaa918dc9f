/*
 * Hands small hand-built vertex arrays to SamplesTexelCentres and checks when it reports that
 * pixels land on the texel centres of a 32 × 32 texture. Quad lays out the corners, Pixels
 * supplies a map that leaves positions unchanged, and SamplesCentres turns these into the raw
 * pointers, stride and offset the function takes. The tests vary placement and texture corners
 * first, then primitive kind and count, then the map.
 */
#include "compat/TexelCentres.h"

#include "compat/D3DTypes.h"

#include <gtest/gtest.h>
#include <vector>

namespace HV50
{
namespace
{

struct Vertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// A 32 × 32 texture drawn as a quad from (x, y) with the given size and texture corners.
std::vector<Vertex> Quad(float x, float y, float width, float height, float u0 = 0, float v0 = 0,
                         float u1 = 1, float v1 = 1)
{
    // The corners run round the edge, so a fan, or the indices 0, 1, 2 and 0, 2, 3, covers the
    // quad; a strip needs the last two swapped.
    return {{x, y, 0, ~0u, u0, v0},
            {x + width, y, 0, ~0u, u1, v0},
            {x + width, y + height, 0, ~0u, u1, v1},
            {x, y + height, 0, ~0u, u0, v1}};
}

// Screen pixels as the window sees them: pixel edges on whole numbers, centres half-way.
constexpr WindowMap Pixels = {{1, 0, 0, 0}, {0, 1, 0, 0}};

bool SamplesCentres(const std::vector<Vertex>& vertices, uint32_t type, uint32_t count,
                    const std::vector<uint16_t>& indices = {}, const WindowMap& map = Pixels)
{
    // An empty index list is passed as null, which makes the draw unindexed: the vertices are then
    // taken in array order.
    return SamplesTexelCentres(type, count, indices.empty() ? nullptr : indices.data(),
                               reinterpret_cast<const uint8_t*>(vertices.data()), sizeof(Vertex), 0,
                               offsetof(Vertex, u), map, 32, 32);
}

TEST(TexelCentresTest, OnlyUnscaledUnturnedWholeTexelShiftsQualify)
{
    // "Part of the texture" passes because u runs from 0.25 to 0.5, texels 8 to 16, over 8 pixels,
    // and v from texel 16 to 20 over 4. A shift of 0.0001 pixel passes, one of 0.01 does not.
    const struct
    {
        const char* name;
        std::vector<Vertex> quad;
        bool expected;
    } cases[] = {
        {"at whole pixels", Quad(5, 7, 32, 32), true},
        {"part of the texture", Quad(-3, 2, 8, 4, 0.25f, 0.5f, 0.5f, 0.625f), true},
        {"tiled past the texture", Quad(0, 0, 64, 32, -1, 0, 1, 1), true},
        {"half a pixel off", Quad(5.5f, 7, 32, 32), false},
        {"a hair off", Quad(5, 7.01f, 32, 32), false},
        {"within the tolerance", Quad(5, 7.0001f, 32, 32), true},
        {"scaled", Quad(5, 7, 64, 32), false},
        {"shrunk", Quad(5, 7, 16, 16), false},
        {"mirrored", Quad(5, 7, 32, 32, 1, 0, 0, 1), false},
        {"flipped", Quad(5, 7, 32, 32, 0, 1, 1, 0), false},
        {"sheared texture corner",
         {{0, 0, 0, ~0u, 0, 0}, {32, 0, 0, ~0u, 1, 0}, {32, 32, 0, ~0u, 1.5f, 1}, {0, 32, 0, ~0u, 0, 1}},
         false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SamplesCentres(c.quad, D3DPT_TRIANGLEFAN, 2), c.expected) << c.name;
        const std::vector<uint16_t> list = {0, 1, 2, 0, 2, 3};
        EXPECT_EQ(SamplesCentres(c.quad, D3DPT_TRIANGLELIST, 2, list), c.expected) << c.name << ", indexed";
    }
}

TEST(TexelCentresTest, EveryTriangleOfEveryPrimitiveKindIsChecked)
{
    const std::vector<Vertex> good = Quad(0, 0, 32, 32);
    const std::vector<Vertex> off = Quad(0.5f, 0, 32, 32);
    std::vector<Vertex> list = {good[0], good[1], good[2], good[0], good[2], good[3]};
    EXPECT_TRUE(SamplesCentres(list, D3DPT_TRIANGLELIST, 2));
    // The bad triangle goes last, so a check that stopped early would miss it.
    list.insert(list.end(), {off[0], off[1], off[2]});
    EXPECT_FALSE(SamplesCentres(list, D3DPT_TRIANGLELIST, 3)) << "the third triangle";
    EXPECT_TRUE(SamplesCentres({good[0], good[1], good[3], good[2]}, D3DPT_TRIANGLESTRIP, 2));
    // Only the strip's second triangle uses the last vertex; the fan below is arranged likewise.
    EXPECT_FALSE(SamplesCentres({good[0], good[1], good[3], off[2]}, D3DPT_TRIANGLESTRIP, 2));
    EXPECT_FALSE(SamplesCentres({good[0], good[1], good[2], off[3]}, D3DPT_TRIANGLEFAN, 2));
    // Two quads in one indexed list, the second shifted by half a pixel.
    std::vector<Vertex> two = good;
    two.insert(two.end(), off.begin(), off.end());
    // A count of 2 covers just the first six indices, so the shifted quad goes unseen until the
    // count is 4.
    EXPECT_TRUE(SamplesCentres(two, D3DPT_TRIANGLELIST, 2, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_FALSE(SamplesCentres(two, D3DPT_TRIANGLELIST, 4, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_FALSE(SamplesCentres(good, D3DPT_LINELIST, 2));
    EXPECT_FALSE(SamplesCentres(good, D3DPT_POINTLIST, 4));
}

// Positions pass through the map first: a half-pixel shift there puts pixel centres on texel
// centres, a scale of two does not.
TEST(TexelCentresTest, PositionsAreTakenThroughTheMap)
{
    const std::vector<Vertex> quad = Quad(5.5f, 7.5f, 32, 32);
    EXPECT_FALSE(SamplesCentres(quad, D3DPT_TRIANGLEFAN, 2));
    EXPECT_TRUE(SamplesCentres(quad, D3DPT_TRIANGLEFAN, 2, {}, {{1, 0, 0, 0.5}, {0, 1, 0, 0.5}}));
    // Doubling puts the first corner at (11, 15), on whole pixels, yet 64 pixels then span 32
    // texels.
    EXPECT_FALSE(SamplesCentres(quad, D3DPT_TRIANGLEFAN, 2, {}, {{2, 0, 0, 0}, {0, 2, 0, 0}}));
    // Swapping x and y covers the same pixels, but u then runs down the window instead of across.
    EXPECT_FALSE(SamplesCentres(Quad(0, 0, 32, 32), D3DPT_TRIANGLEFAN, 2, {}, {{0, 1, 0, 0}, {1, 0, 0, 0}}))
        << "turned a quarter";
}

} // namespace
} // namespace HV50
