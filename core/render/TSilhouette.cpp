/*
 * Finds where a mesh turns away from the viewer and builds a flat quad along that line in each
 * triangle it crosses. ComputeEdges first gives every vertex a facing value, then looks for sign
 * changes along the triangle sides, projects the two crossing points to pixels and widens the line
 * between them. The projection is captured by the constructor while the eye position is read from
 * the renderer at each call, so the camera and world matrix should stay the same between the two.
 * All instances share the two buffers, so a second ComputeEdges overwrites the result of the
 * first.
 */
#include "core/render/TSilhouette.h"

#include "core/base/TRect.h"
#include "core/base/TVec4.h"
#include "core/render/TRenderer.h"

#include <cmath>
#include <vector>

namespace HV50
{

namespace
{

// The buffers' sizes are their capacities.
std::vector<float> g_facing;
std::vector<TVertexColorUv> g_edges;

constexpr std::uint32_t FirstEdgeCapacity = 50;

void ReserveFacing(std::uint32_t vertexCount)
{
    // Old values may be thrown away, since ComputeEdges rewrites one per vertex before reading
    // any. The half extra spares later growth: 100 vertices make room for 150.
    if (g_facing.size() < vertexCount)
        g_facing.assign(static_cast<size_t>(vertexCount * 1.5), 0.0f);
}

// Makes room for six more vertices after `used`, keeping the ones written.
void ReserveQuad(std::uint32_t used)
{
    if (g_edges.empty())
        g_edges.resize(FirstEdgeCapacity, TVertexColorUv{});
    // With 50 entries and 48 used, 54 would not fit, so the buffer grows to 81. Growth may move
    // the buffer, so pointers into it do not survive this call.
    if (used + 6 >= g_edges.size())
        g_edges.resize(static_cast<size_t>((used + 6) * 1.5), TVertexColorUv{});
}

TVec3 Position(const TVertexNormalUv& vertex)
{
    return {vertex.x, vertex.y, vertex.z};
}

} // namespace

TSilhouette::TSilhouette(float edgeWidth, const TColor& colour) : m_edgeWidth(edgeWidth), m_colour(colour)
{
    const TRenderer& renderer = TRenderer::GetInstance();
    MultiplyMat4(m_transform, renderer.WorldMatrix(), renderer.ViewMatrix());
    MultiplyMat4(m_transform, m_transform, renderer.ProjectionMatrix());
}

void TSilhouette::ReleaseBuffers()
{
    // Swapping with an empty temporary gives the memory back, which clear() would not. Outlines
    // handed out earlier become invalid.
    std::vector<float>().swap(g_facing);
    std::vector<TVertexColorUv>().swap(g_edges);
}

const TVertexColorUv* TSilhouette::ComputeEdges(const TVertexNormalUv* vertices, std::uint32_t vertexCount,
                                                const std::uint16_t* indices, std::uint32_t indexCount,
                                                std::uint32_t& outVertexCount) const
{
    if (vertexCount == 0 || vertices == nullptr)
        return nullptr;
    ReserveFacing(vertexCount);
    // Keeps the edge buffer non-empty, so a mesh without any outline still gets a non-null
    // pointer, with a count of 0.
    ReserveQuad(0);

    const TRenderer& renderer = TRenderer::GetInstance();
    TMat4 toEye;
    MultiplyMat4(toEye, renderer.WorldMatrix(), renderer.ViewMatrix());
    // The inverse of world × view carries the view-space origin, the eye, into the mesh's own
    // space. Positions and normals can then be used as they are.
    toEye.Invert(toEye);
    TVec3 eye;
    TransformPoint(eye, TVec3(), toEye);

    // Positive: the vertex faces away from the viewer.
    for (std::uint32_t i = 0; i < vertexCount; ++i)
    {
        const TVec3 toVertex = Position(vertices[i]) - eye;
        const float distance = toVertex.Length();
        const TVec3 normal(vertices[i].nx, vertices[i].ny, vertices[i].nz);
        // A vertex exactly at the eye gets 0 instead of a division by zero.
        g_facing[i] = distance > 0.0f ? Dot(toVertex, normal) / distance : 0.0f;
    }

    const TRect viewport = renderer.GetViewport();
    const float width = static_cast<float>(viewport.right - viewport.left);
    const float height = static_cast<float>(viewport.bottom - viewport.top);
    const auto toPixels = [&](const TVec3& point, TVec3& out)
    {
        TVec4 projected;
        TransformVec4(projected, TVec4(point.x, point.y, point.z, 1.0f), m_transform);
        if (projected.w == 0.0f)
            return false;
        // Maps -1..1 to pixels with y pointing down: in an 800 x 600 viewport, (0.5, 0.5) after
        // the division lands at (600, 150).
        out = {(projected.x / projected.w + 1.0f) * 0.5f * width,
               (1.0f - projected.y / projected.w) * 0.5f * height, 0.0f};
        return true;
    };

    std::uint32_t written = 0;
    const std::uint32_t cornerCount = indices ? indexCount : vertexCount;
    // Without indices, successive vertices form the triangles. One or two corners left over at the
    // end are ignored.
    for (std::uint32_t first = 0; first + 2 < cornerCount; first += 3)
    {
        std::uint32_t corner[3];
        for (std::uint32_t k = 0; k < 3; ++k)
            corner[k] = indices ? indices[first + k] : first + k;
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount)
            continue;

        TVec3 crossing[2];
        int crossings = 0;
        for (std::uint32_t k = 0; k < 3 && crossings < 2; ++k)
        {
            const std::uint32_t from = corner[k];
            const std::uint32_t to = corner[(k + 1) % 3];
            // Zero counts as facing away. Around a triangle the sign changes on either no side or
            // two, so crossings ends at 0 or 2.
            if ((g_facing[from] >= 0.0f) == (g_facing[to] >= 0.0f))
                continue;
            const float a = std::fabs(g_facing[from]);
            const float b = std::fabs(g_facing[to]);
            // Weights each end by the other's distance from zero: with facings -0.25 and 0.75 the
            // point lies a quarter of the way along, where the blended value is 0. The sum a + b
            // cannot be zero, as one of the two is negative.
            crossing[crossings++] =
                Position(vertices[from]) * (b / (a + b)) + Position(vertices[to]) * (a / (a + b));
        }
        TVec3 start;
        TVec3 end;
        if (crossings != 2 || !toPixels(crossing[0], start) || !toPixels(crossing[1], end))
            continue;

        TVec3 along = end - start;
        along.Normalize();
        // Half the width to either side of the line: an edge width of 4 on a horizontal line gives
        // an offset of (0, 2).
        const TVec3 across = TVec3(-along.y, along.x, 0.0f) * (m_edgeWidth * 0.5f);
        ReserveQuad(written);
        const TVec3 corners[6] = {start - across, start + across, end + across,
                                  end + across,   end - across,   start - across};
        for (const TVec3& position : corners)
            g_edges[written++] = {position.x, position.y, 0.0f, m_colour.argb, 0.0f, 0.0f};
    }
    outVertexCount = written;
    return g_edges.data();
}

} // namespace HV50
