#pragma once

#include "core/assets/TAsset.h"
#include "core/base/TKvLinkList.h"
#include "core/base/TMat4.h"
#include "core/base/TString.h"
#include "core/model3d/TSkeleton.h"
#include "core/model3d/schema/model.pb.h"

#include <memory>
#include <vector>

namespace HV50
{

class TEffect;
class TMesh;

// A named arrangement of meshes, each drawn with its own effect, under one base transform.
class TModel : public TAsset
{
public:
    // One drawing entry of a model.
    struct TModelMeshData
    {
        std::shared_ptr<TMesh> mesh;
        // The id of the skeleton bone the mesh follows rigidly; empty for none.
        TString attachmentBone;
        std::shared_ptr<TEffect> effect;
        // Kept and saved; drawing does not read it.
        bool flag = true;

        // The list container can sort; entries order by mesh address.
        bool operator<(const TModelMeshData& other) const { return mesh < other.mesh; }
    };
    using TMeshDataList = TKvLinkList<TModelMeshData>;

    static const void* ClassId();

    const char* GetClassName() const override { return "TModel"; }
    // Also true for whatever the source asset is.
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override;

    virtual std::shared_ptr<TAsset> GetSourceAsset() const { return nullptr; }
    // The base transform, in the renderer's row-vector layout.
    virtual const TMat4& GetTransform() = 0;
    // Draws the entries with the given world matrix, posed by the running animations; the
    // renderer's world matrix is restored afterwards.
    virtual void Draw(TMeshDataList& entries, const T3dAnimationInstanceList& animations,
                      const TMat4& world) = 0;
    // Every model answers the identity.
    virtual void QueryMatrix(TMat4& out, int, int) { out.SetIdentity(); }
    virtual TMeshDataList& GetMeshes() = 0;
    // The first entry whose mesh has exactly that name; null when none.
    virtual TModelMeshData* FindMeshEntry(const TString& meshName) = 0;
    virtual void SaveToMessage(HvProtoBuf::Model& message) = 0;

    const TString& GetName() const { return m_name; }

protected:
    explicit TModel(const TString& name) : m_name(name) {}

private:
    TString m_name;
};

using TModelMeshData = TModel::TModelMeshData;

} // namespace HV50
