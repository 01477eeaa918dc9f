// Silhouette outlines: the facing test from the eye in model space, the zero crossings inside
// each triangle, the quads in viewport pixels, the shared buffers, and drawing the outline.

#include "core/render/TSilhouette.h"

#include "tests/core/render/RendererFixture.h"

#include <cstring>
#include <vector>

namespace HV50
{
namespace
{

// The eye looks along +z at a mesh in front of it, so a normal of +z points away from it. The last
// two zeros are u and v.
constexpr TVertexNormalUv Away(float x, float y, float z)
{
    return {x, y, z, 0, 0, 1, 0, 0};
}

constexpr TVertexNormalUv Towards(float x, float y, float z)
{
    return {x, y, z, 0, 0, -1, 0, 0};
}

// Puts the offset in the fourth row, where a row vector times the matrix picks it up; the other
// entries stay those of the identity that TMat4 starts as.
TMat4 Translation(float x, float y, float z)
{
    TMat4 matrix;
    matrix.m[3][0] = x;
    matrix.m[3][1] = y;
    matrix.m[3][2] = z;
    return matrix;
}

// With identity view and projection, model x and y map straight to the 800 × 600 viewport:
// pixel x = (x + 1) × 400, pixel y = (1 − y) × 300.
class TSilhouetteTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        // Identity matrices put the eye at the model-space origin, so a mesh at z 5 lies in front
        // of it.
        renderer->SetWorldMatrix(TMat4());
        renderer->SetViewMatrix(TMat4());
        renderer->SetProjectionMatrix(TMat4());
    }
    void TearDown() override
    {
        // The outline buffers belong to the class, not to one silhouette, so they would outlive
        // the test if not released here.
        TSilhouette::ReleaseBuffers();
        RendererFixture::TearDown();
    }

    // Returns a copy, because ComputeEdges hands out a pointer into buffers that the next call
    // reuses. Without indices it passes null, and the vertices are taken in threes. The pointer is
    // expected even when no triangle turns; the count is then 0.
    std::vector<TVertexColorUv> Outline(const std::vector<TVertexNormalUv>& mesh,
                                        const std::vector<std::uint16_t>& indices = {}, float width = 4.0f,
                                        TColor colour = TColor(1, 0, 0, 1))
    {
        TSilhouette silhouette(width, colour);
        std::uint32_t count = 0;
        const TVertexColorUv* edges = silhouette.ComputeEdges(
            mesh.data(), static_cast<std::uint32_t>(mesh.size()), indices.empty() ? nullptr : indices.data(),
            static_cast<std::uint32_t>(indices.size()), count);
        EXPECT_NE(edges, nullptr);
        return edges ? std::vector<TVertexColorUv>(edges, edges + count) : std::vector<TVertexColorUv>();
    }

    static void ExpectCorners(const std::vector<TVertexColorUv>& outline, size_t first,
                              const std::vector<TVec2>& corners)
    {
        // A failed ASSERT leaves only this helper, not the test, but it keeps the loop from
        // reading past the outline.
        ASSERT_GE(outline.size(), first + corners.size());
        for (size_t k = 0; k < corners.size(); ++k)
        {
            SCOPED_TRACE(k);
            EXPECT_NEAR(outline[first + k].x, corners[k].x, 1e-3f);
            EXPECT_NEAR(outline[first + k].y, corners[k].y, 1e-3f);
            EXPECT_EQ(outline[first + k].z, 0.0f);
        }
    }
};

// A triangle whose first corner faces away and whose others face the viewer crosses zero
// halfway along its first and third edges (the corners are equally far from the eye).
TEST_F(TSilhouetteTest, EachTurningTriangleGivesAQuadOfTheEdgeWidthAcrossItsCrossingLine)
{
    struct
    {
        const char* what;
        std::vector<TVertexNormalUv> mesh;
        TMat4 world;
        std::vector<TVec2> corners;
    } const cases[] = {
        {"a horizontal line gives a quad edge-width high",
         {Away(-0.5f, 0.5f, 5), Towards(-0.5f, -0.5f, 5), Towards(0.5f, -0.5f, 5)},
         TMat4(),
         // (-0.5, 0) to (0, 0): pixels (200, 300) to (400, 300)
         {{200, 298}, {200, 302}, {400, 302}, {400, 302}, {400, 298}, {200, 298}}},
        {"a diagonal line gives a quad edge-width wide across it",
         {Away(-0.5f, 0, 5), Towards(0.5f, 0, 5), Towards(0, 0.5f, 5)},
         TMat4(),
         // (0, 0) to (-0.25, 0.25): pixels (400, 300) to (300, 225); across = (0.6, -0.8) × 2
         {{398.8f, 301.6f},
          {401.2f, 298.4f},
          {301.2f, 223.4f},
          {301.2f, 223.4f},
          {298.8f, 226.6f},
          {398.8f, 301.6f}}},
        {"the eye is found in model space through the world transform",
         {Away(-0.5f, 0.5f, 0), Towards(-0.5f, -0.5f, 0), Towards(0.5f, -0.5f, 0)},
         Translation(0, 0, 5),
         {{200, 298}, {200, 302}, {400, 302}, {400, 302}, {400, 298}, {200, 298}}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The third mesh lies at z 0 and is moved 5 along z, so in model space the eye is at (0,
        // 0, -5). Were the origin used instead, the eye would lie in the mesh's plane and no
        // corner would face either way. The pixels equal the first case because x and y do not
        // move.
        renderer->SetWorldMatrix(test.world);
        const std::vector<TVertexColorUv> outline = Outline(test.mesh);
        // One quad as two triangles, in which entry 3 repeats entry 2 and entry 5 repeats entry 0.
        ASSERT_EQ(outline.size(), 6u);
        ExpectCorners(outline, 0, test.corners);
    }
}

TEST_F(TSilhouetteTest, TrianglesWithoutATurnOrWithBadIndicesGiveNothing)
{
    // Only vertex 3 faces away, so a valid triangle turns when it uses that vertex: {0, 1, 2}
    // gives nothing and {0, 3, 1} one quad. Index 9 drops its own triangle and not the one after
    // it. Five indices hold one whole triangle, and the leftover 0, 3 is ignored.
    const std::vector<TVertexNormalUv> mesh = {Towards(-0.5f, 0, 5), Towards(0.5f, 0, 5), Towards(0, 0.5f, 5),
                                               Away(0, -0.5f, 5)};
    struct
    {
        const char* what;
        std::vector<std::uint16_t> indices;
        size_t vertices;
    } const cases[] = {
        {"every corner faces the viewer", {0, 1, 2}, 0},
        {"one turning triangle of two", {0, 1, 2, 0, 3, 1}, 6},
        {"an index past the vertices", {0, 3, 9, 0, 3, 1}, 6},
        {"a trailing partial triangle", {0, 1, 2, 0, 3}, 0},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(Outline(mesh, test.indices).size(), test.vertices);
    }

    TSilhouette silhouette(2.0f, TColor(1, 1, 1, 1));
    // Starting at 77 tells an untouched count from one set to 0.
    std::uint32_t count = 77;
    EXPECT_EQ(silhouette.ComputeEdges(mesh.data(), 0, nullptr, 0, count), nullptr);
    EXPECT_EQ(count, 77u) << "an empty mesh writes no count";
}

TEST_F(TSilhouetteTest, TheOutlineGrowsPastItsFirstSizeKeepingEveryQuad)
{
    // Twenty turning triangles, each a row lower: 120 outline vertices, past the first 50.
    std::vector<TVertexNormalUv> mesh;
    for (int k = 0; k < 20; ++k)
    {
        // Each step of 0.01 is 0.01 × 300 = 3 pixels further down.
        const float dy = -0.01f * static_cast<float>(k);
        mesh.insert(mesh.end(),
                    {Away(-0.5f, 0.5f + dy, 5), Towards(-0.5f, -0.5f + dy, 5), Towards(0.5f, -0.5f + dy, 5)});
    }
    const std::vector<TVertexColorUv> outline = Outline(mesh);
    ASSERT_EQ(outline.size(), 120u);
    // Every quad is the one its triangle gives alone.
    for (size_t k = 0; k < 20; ++k)
    {
        SCOPED_TRACE(k);
        // These calls write to the same buffers as the long outline, which survives them only
        // because Outline returned a copy.
        const std::vector<TVertexColorUv> alone = Outline({mesh.begin() + 3 * k, mesh.begin() + 3 * k + 3});
        ASSERT_EQ(alone.size(), 6u);
        std::vector<TVec2> corners;
        for (const TVertexColorUv& vertex : alone)
            corners.push_back({vertex.x, vertex.y});
        // The first corner lies at about 298 + 3k, so the twenty quads differ and one quad
        // repeated twenty times could not pass.
        EXPECT_GT(corners[0].y, 297.0f + 3.0f * static_cast<float>(k)) << "each triangle's own row";
        ExpectCorners(outline, 6 * k, corners);
    }
}

TEST_F(TSilhouetteTest, EachSilhouetteColoursItsOwnOutline)
{
    const std::vector<TVertexNormalUv> mesh = {Away(-0.5f, 0, 5), Towards(0.5f, 0, 5), Towards(0, 0.5f, 5)};
    // Both colours go through the same buffers with the same mesh, so a colour left over from the
    // first outline would show in the second.
    for (const TColor& colour : {TColor(1, 0, 0, 1), TColor(0, 0, 1, 0.5f)})
    {
        const std::uint32_t packed = TColor32(colour).argb;
        for (const TVertexColorUv& vertex : Outline(mesh, {}, 2.0f, colour))
        {
            EXPECT_EQ(vertex.colour, packed);
            EXPECT_EQ(vertex.u, 0.0f);
            EXPECT_EQ(vertex.v, 0.0f);
        }
    }
}

TEST_F(TSilhouetteTest, TheOutlineDrawsAsOneTriangleList)
{
    const std::vector<TVertexNormalUv> mesh = {Away(-0.5f, 0, 5),        Towards(0.5f, 0, 5),
                                               Towards(0, 0.5f, 5),      Away(-0.5f, 0.5f, 5),
                                               Towards(-0.5f, -0.5f, 5), Towards(0.5f, -0.5f, 5)};
    const std::vector<TVertexColorUv> outline = Outline(mesh);
    ASSERT_EQ(outline.size(), 12u);

    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    renderer->DrawVertices(D3DPT_TRIANGLELIST, TVertexArray::CreateColorUv2d(outline.data(), 12));
    renderer->End2d();
    renderer->EndDraw();

    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP(4, 4, 24)"), 1u);
    const std::vector<std::uint8_t>& drawn = device->GetLastVertices();
    ASSERT_EQ(drawn.size(), sizeof(TVertexColorUv) * 12);
    // The outline is already in viewport pixels, so 2d drawing has to pass its vertices on byte
    // for byte.
    EXPECT_EQ(std::memcmp(drawn.data(), outline.data(), drawn.size()), 0);
}

} // namespace
} // namespace HV50
