#pragma once

#include "core/model3d/TMesh.h"

#include <vector>

namespace HV50
{

// A static mesh. It holds exactly one vertex array, of normal or of coloured vertices.
class TMeshImpl : public TMesh
{
public:
    // The normal-vertex form fills the normals the data leaves at (0,0,0).
    TMeshImpl(const TString& name, std::vector<TNormalVertex> vertices,
              const std::vector<std::uint16_t>& indices, std::int32_t primitiveType);
    TMeshImpl(const TString& name, std::vector<TColorVertex> vertices,
              const std::vector<std::uint16_t>& indices, std::int32_t primitiveType);

    // The mesh of a scene-file message, published as baseName<name>. Null, with a log line naming
    // the object, for an unknown vertex type, more than 65,535 vertices or an index not below
    // the vertex count; null without a line for a mesh without vertices.
    static std::shared_ptr<TMeshImpl> CreateFromMessage(const TString& baseName,
                                                        const HvProtoBuf::Mesh& message);

    bool Load() override { return GetLoadState() == Loaded; }
    void Draw() override;
    const std::uint16_t* GetIndices() const override { return m_indices.data(); }
    int GetIndexCount() const override { return static_cast<int>(m_indices.size()); }
    TNormalVertex* GetNormalVertices() override
    {
        return m_normalVertices.empty() ? nullptr : m_normalVertices.data();
    }
    TColorVertex* GetColorVertices() override
    {
        return m_colorVertices.empty() ? nullptr : m_colorVertices.data();
    }
    int GetVertexCount() const override { return m_vertexCount; }
    void SaveToMessage(HvProtoBuf::Mesh& message) const override;

    const std::vector<std::uint16_t>& GetIndexList() const { return m_indices; }
    // The renderer's numbering: 1 point list ... 4 triangle list, 5 strip, 6 fan.
    std::int32_t GetPrimitiveType() const { return m_primitiveType; }

private:
    std::int32_t m_primitiveType;
    std::vector<TNormalVertex> m_normalVertices;
    std::vector<TColorVertex> m_colorVertices;
    std::vector<std::uint16_t> m_indices;
    int m_vertexCount;
};

} // namespace HV50
