#pragma once

#include "core/assets/TAsset.h"
#include "core/base/TString.h"
#include "core/model3d/MeshVertices.h"
#include "core/model3d/schema/mesh.pb.h"

#include <cstdint>
#include <memory>

namespace HV50
{

// A named piece of drawable 3D geometry: one vertex array of either kind, 16-bit indices and a
// primitive type. Meshes are complete when constructed and never reload.
class TMesh : public TAsset
{
public:
    static const void* ClassId();

    const char* GetClassName() const override { return "TMesh"; }
    // TMesh and TAsset, else whatever the source asset answers.
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override;

    // The asset this mesh stands for; none here.
    virtual std::shared_ptr<TAsset> GetSourceAsset() const { return nullptr; }
    // Draws through the renderer with the bound effect; needs an open 3D block.
    virtual void Draw() = 0;
    virtual const std::uint16_t* GetIndices() const = 0;
    virtual int GetIndexCount() const = 0;
    // The vertices of the mesh's kind; null for the other kind.
    virtual TNormalVertex* GetNormalVertices() = 0;
    virtual TColorVertex* GetColorVertices() = 0;
    virtual int GetVertexCount() const = 0;
    virtual void SaveToMessage(HvProtoBuf::Mesh& message) const {}

    const TString& GetName() const { return m_name; }

protected:
    explicit TMesh(const TString& name) : m_name(name) {}

private:
    TString m_name;
};

} // namespace HV50
