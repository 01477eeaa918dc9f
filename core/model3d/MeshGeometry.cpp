/*
 * Completes missing vertex normals and submits indexed meshes to the renderer. Normals take three
 * passes: mark the vertices that lack one, add up the face normals of the triangles around them,
 * then normalise the sums.
 */
#include "core/model3d/MeshGeometry.h"

#include "core/render/TRenderer.h"
#include "core/render/TVertexArray.h"

namespace HV50
{

namespace
{

constexpr std::int32_t TriangleList = 4;
constexpr std::int32_t TriangleStrip = 5;
constexpr std::int32_t TriangleFan = 6;

} // namespace

void ComputeMissingNormals(std::span<TNormalVertex> vertices, const std::vector<std::uint16_t>& indices,
                           std::int32_t primitiveType)
{
    if (primitiveType != TriangleList && primitiveType != TriangleStrip && primitiveType != TriangleFan)
        return;
    std::vector<bool> given(vertices.size());
    bool allGiven = true;
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        // Recorded before any summing, because the sums make missing normals non-zero and the two
        // later passes could no longer tell them from given ones.
        given[i] = vertices[i].normal != TVec3();
        allGiven = allGiven && given[i];
    }
    if (allGiven)
        return;

    // A list uses three fresh indices per triangle, the other types one more each: six indices
    // make two triangles in a list but four in a strip or fan.
    const size_t step = primitiveType == TriangleList ? 3 : 1;
    for (size_t k = 0; k + 2 < indices.size(); k += step)
    {
        // A fan keeps its first index as a corner throughout: k = 1 gives indices 0, 2 and 3.
        const size_t a = primitiveType == TriangleFan ? indices[0] : indices[k];
        const size_t b = indices[k + 1];
        const size_t c = indices[k + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size())
            continue;
        const TVec3& pa = vertices[a].position;
        // The cross product's length is twice the triangle's area, so larger triangles weigh more
        // in the sum and degenerate ones add nothing.
        const TVec3 face = Cross(vertices[b].position - pa, vertices[c].position - pa);
        for (const size_t corner : {a, b, c})
        {
            if (!given[corner])
                vertices[corner].normal += face;
        }
    }
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        if (!given[i])
            vertices[i].normal.Normalize();
    }
}

void DrawMeshPrimitives(const TVertexArray& vertices, const std::vector<std::uint16_t>& indices,
                        std::int32_t primitiveType)
{
    if (indices.empty())
        return;
    TRenderer::GetInstance().DrawIndexedVertices(static_cast<std::uint32_t>(primitiveType), vertices,
                                                 indices.data(), static_cast<std::uint32_t>(indices.size()));
}

} // namespace HV50
