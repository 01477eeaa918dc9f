#pragma once

#include "core/model3d/MeshVertices.h"

#include <cstdint>
#include <span>
#include <vector>

namespace HV50
{

class TVertexArray;

// Fills the normals that are (0,0,0) from the triangles that use their vertex: the sum of the
// unnormalised face normals, then normalised (a zero sum stays zero). Given normals are kept.
// Triangle lists (4), strips (5, every triangle in the same vertex order) and fans (6) only;
// triangles naming a vertex outside the array are passed over.
void ComputeMissingNormals(std::span<TNormalVertex> vertices, const std::vector<std::uint16_t>& indices,
                           std::int32_t primitiveType);

// Hands the vertices and indices to the renderer as one indexed batch; an empty index list
// draws nothing.
void DrawMeshPrimitives(const TVertexArray& vertices, const std::vector<std::uint16_t>& indices,
                        std::int32_t primitiveType);

} // namespace HV50
