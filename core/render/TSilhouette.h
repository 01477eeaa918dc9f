#pragma once

#include "core/base/TColor.h"
#include "core/base/TColor32.h"
#include "core/base/TMat4.h"
#include "core/render/TVertexArray.h"

#include <cstdint>

namespace HV50
{

// The screen-space outline of a mesh's silhouette for the renderer's current camera: inside
// every triangle, the line where the surface turns from facing the viewer to facing away
// becomes a quad of the edge width and colour. The outline comes back as a triangle list in
// pixels of the current viewport (z = 0), ready to be drawn with an orthographic projection.
//
// The facing values and the outline live in two process-wide buffers that only grow, so a
// steady stream of meshes allocates nothing; an outline stays valid until the next
// ComputeEdges. Main thread only.
class TSilhouette
{
public:
    // Takes world × view × projection from the renderer as it is now.
    TSilhouette(float edgeWidth, const TColor& colour);
    virtual ~TSilhouette() = default;

    // The outline of the mesh (vertex format 0; optional 16-bit triangle-list indices): the
    // vertices, six per quad, with their count in outVertexCount. Null for an empty mesh, and
    // outVertexCount is left alone. Triangles with an index past the vertices, and crossing
    // points the projection cannot place (w = 0), are skipped.
    const TVertexColorUv* ComputeEdges(const TVertexNormalUv* vertices, std::uint32_t vertexCount,
                                       const std::uint16_t* indices, std::uint32_t indexCount,
                                       std::uint32_t& outVertexCount) const;

    // Frees the two shared buffers (at engine shutdown).
    static void ReleaseBuffers();

private:
    float m_edgeWidth;
    TMat4 m_transform;
    TColor32 m_colour;
};

} // namespace HV50
