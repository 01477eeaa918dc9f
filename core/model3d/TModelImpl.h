#pragma once

#include "core/model3d/TModel.h"

namespace HV50
{

// A model of mesh entries drawn in list order.
class TModelImpl : public TModel
{
public:
    static const void* ClassId();

    // Copies the entries in order; the load state stays not loaded.
    TModelImpl(const TString& name, const TMeshDataList& entries, const TMat4& transform);

    // Plain models are not read from scene files: always empty.
    static std::shared_ptr<TModelImpl> CreateFromMessage(const TString& baseName,
                                                         const HvProtoBuf::Model& message);

    const char* GetClassName() const override { return "TModelImpl"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }
    bool Load() override { return GetLoadState() == Loaded; }

    const TMat4& GetTransform() override;
    void Draw(TMeshDataList& entries, const T3dAnimationInstanceList& animations,
              const TMat4& world) override;
    TMeshDataList& GetMeshes() override;
    TModelMeshData* FindMeshEntry(const TString& meshName) override;
    void SaveToMessage(HvProtoBuf::Model& message) override;

protected:
    void LoadWhenNotLoaded();
    // Binds each entry's effect (or the shared default) and draws its mesh, through the skeleton
    // when there is one; the renderer's world matrix is restored afterwards.
    void DrawEntries(TMeshDataList& entries, const TMat4& world, TSkeleton* skeleton);

private:
    const std::shared_ptr<TEffect>& EffectOf(const TModelMeshData& entry);

    TMeshDataList m_entries;
    TMat4 m_transform;
    bool m_loggedMissingEffect = false;
};

// The entries of a model message whose meshes are published under baseName<mesh>; names that
// find no mesh are skipped.
TModel::TMeshDataList BuildModelMeshList(const TString& baseName, const HvProtoBuf::Model& message);
// The mesh published as baseName<meshName>; empty when none or not a mesh.
std::shared_ptr<TMesh> FindMeshAsset(const TString& baseName, const TString& meshName);

} // namespace HV50
