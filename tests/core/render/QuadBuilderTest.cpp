/*
 * Checks how sprite quads are turned into vertices: positions, texture coordinates, a fixed depth
 * and a packed colour. The plain builder is given its corners as they are, while the transformed
 * one first maps them through a draw spec, writes them back to the caller and only then adds the
 * offset to the vertices. All tests share one rectangle and one pair of texture corners.
 */
#include "core/render/QuadBuilder.h"

#include "core/render/TDrawSpec.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

const TVec2 Corners[4] = {{-50, -25}, {50, -25}, {50, 25}, {-50, 25}};
// Two opposite corners describe the whole texture area: the first belongs to quad corner 0 and the
// second to corner 2, and the other two corners mix their values.
const TVec2 Uv[2] = {{0.25f, 0.5f}, {0.75f, 1.0f}};

TEST(QuadBuilderTest, CornersTakeTheirUvAndSitAtDepthOneTenth)
{
    TVertexColorUv quad[4];
    BuildSpriteQuad(quad, Corners, Uv, 1.0f, 1.0f, 1.0f, 1.0f);
    const float expectedU[4] = {0.25f, 0.75f, 0.75f, 0.25f};
    const float expectedV[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(quad[i].x, Corners[i].x) << i;
        EXPECT_EQ(quad[i].y, Corners[i].y) << i;
        EXPECT_FLOAT_EQ(quad[i].z, 0.1f) << i;
        EXPECT_EQ(quad[i].u, expectedU[i]) << i;
        EXPECT_EQ(quad[i].v, expectedV[i]) << i;
    }
}

TEST(QuadBuilderTest, ColourAndAlphaArePackedAndHeldToTheByteRange)
{
    struct Case
    {
        float alpha, red, green, blue;
        std::uint32_t colour;
    };
    // Colours are packed as alpha, red, green, blue from the high byte down, and fractions are
    // cut: 0.5 * 255 = 127.5 gives 0x7F and 0.25 * 255 = 63.75 gives 0x3F.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 1.0f, 0xFFFFFFFFu},  {0.5f, 1.0f, 0.0f, 0.25f, 0x7FFF003Fu},
        {1.5f, 0.0f, 0.0f, 0.0f, 0xFF000000u},  // alpha above 1
        {-0.2f, 1.0f, 1.0f, 1.0f, 0x00FFFFFFu}, // alpha below 0
        {1.0f, 1.01f, 2.0f, 1.2f, 0xFFFFFFFFu}, // a tint just above 1 stays white, never wraps
        {1.0f, -0.5f, 0.5f, 0.0f, 0xFF007F00u},
    };
    for (const Case& c : cases)
    {
        TVertexColorUv quad[4];
        BuildSpriteQuad(quad, Corners, Uv, c.alpha, c.red, c.green, c.blue);
        for (const TVertexColorUv& vertex : quad)
            EXPECT_EQ(vertex.colour, c.colour) << std::hex << c.colour;
    }
}

TEST(QuadBuilderTest, TransformedQuadMapsItsCornersThenMovesThemByTheOffset)
{
    TDrawSpec identity;
    DrawSpecInit(identity, TVec2(100, 200), 1.0f, 1.0f, 0);
    TDrawSpec turned; // a quarter turn, doubled, at (10, 20)
    DrawSpecInit(turned, TVec2(10, 20), 1.0f, 2.0f, 0);
    // Only the 2 x 2 part is replaced, so the position (10, 20) set above stays. Corner (-50, -25)
    // then maps to (-2 * -25 + 10, 2 * -50 + 20) = (60, -80).
    turned.transform.m[0][0] = 0.0f;
    turned.transform.m[0][1] = 2.0f;
    turned.transform.m[1][0] = -2.0f;
    turned.transform.m[1][1] = 0.0f;
    struct Case
    {
        const TDrawSpec* spec;
        TVec2 mapped[4]; // the corners written back
    };
    const Case cases[] = {
        {&identity, {{50, 175}, {150, 175}, {150, 225}, {50, 225}}},
        // (x, y) -> (-2y + 10, 2x + 20)
        {&turned, {{60, -80}, {60, 120}, {-40, 120}, {-40, -80}}},
    };
    const TVec2 offset(3, -4);
    for (const Case& c : cases)
    {
        // The builder overwrites the corners it is given, so each case works on a fresh copy.
        TVec2 corners[4] = {Corners[0], Corners[1], Corners[2], Corners[3]};
        TVertexColorUv quad[4];
        BuildTransformedQuad(offset, quad, corners, Uv, *c.spec, 0.5f, TColor(1.01f, 0.5f, 0.0f, 0.0f));
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(corners[i].x, c.mapped[i].x) << &c - cases << " corner " << i;
            EXPECT_FLOAT_EQ(corners[i].y, c.mapped[i].y) << &c - cases << " corner " << i;
            // The offset reaches only the vertices, not the corners written back: 60 and -80
            // become 63 and -84.
            EXPECT_FLOAT_EQ(quad[i].x, c.mapped[i].x + 3) << i;
            EXPECT_FLOAT_EQ(quad[i].y, c.mapped[i].y - 4) << i;
            EXPECT_FLOAT_EQ(quad[i].z, 0.1f);
            // The tint above 1 is held at full red; alpha comes from the argument, not the colour.
            EXPECT_EQ(quad[i].colour, 0x7FFF7F00u) << std::hex << quad[i].colour;
        }
        EXPECT_EQ(quad[2].u, 0.75f);
        EXPECT_EQ(quad[2].v, 1.0f);
    }
}

} // namespace
} // namespace HV50
