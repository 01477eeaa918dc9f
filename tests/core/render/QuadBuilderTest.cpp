#include "core/render/QuadBuilder.h"

#include <gtest/gtest.h>

namespace HV50
{
namespace
{

const TVec2 Corners[4] = {{-50, -25}, {50, -25}, {50, 25}, {-50, 25}};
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

} // namespace
} // namespace HV50
