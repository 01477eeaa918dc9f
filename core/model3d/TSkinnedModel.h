#pragma once

#include "core/model3d/TModelImpl.h"

namespace HV50
{

// A model with its own copy of a skeleton: drawing poses the skeleton from the running
// animations, skins the skin meshes and carries attached meshes on their bones.
class TSkinnedModel : public TModelImpl
{
public:
    static const void* ClassId();

    // Copies the skeleton when one is given; created loaded.
    TSkinnedModel(const TString& name, const std::shared_ptr<TSkeleton>& skeleton,
                  const TMeshDataList& entries, const TMat4& transform);

    // The model of a scene-file message, published as baseName<name>. A message without a
    // skeleton makes a model without one.
    static std::shared_ptr<TSkinnedModel> CreateFromMessage(const TString& baseName,
                                                            const HvProtoBuf::Model& message);

    const char* GetClassName() const override { return "TSkinnedModel"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }

    void Draw(TMeshDataList& entries, const T3dAnimationInstanceList& animations,
              const TMat4& world) override;
    // The skeleton first, then the entries.
    void SaveToMessage(HvProtoBuf::Model& message) override;

    const std::shared_ptr<TSkeleton>& GetSkeleton() const { return m_skeleton; }

private:
    std::shared_ptr<TSkeleton> m_skeleton;
};

} // namespace HV50
