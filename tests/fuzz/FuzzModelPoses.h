#pragma once
// Poses every skinned model of a container with every animation at a few times, skinning its
// skin meshes each time, and saves the model back to its message.

#include "core/model3d/TContainerFile.h"
#include "core/model3d/TSkeletalAnimation.h"
#include "core/model3d/TSkinMesh.h"
#include "core/model3d/TSkinnedModel.h"

namespace HV50
{

inline void PoseEveryModel(TContainerFile& scene)
{
    TAnimationList& animations = scene.GetAnimations();
    TModelList& models = scene.GetModels();
    for (auto model = models.Begin(); !(model == models.End()); ++model)
    {
        if (!(*model)->IsKindOf(TSkinnedModel::ClassId()))
            continue;
        auto& skinned = static_cast<TSkinnedModel&>(**model);
        HvProtoBuf::Model saved;
        skinned.SaveToMessage(saved);
        saved.SerializeAsString();
        TSkeleton* skeleton = skinned.GetSkeleton().get();
        if (skeleton == nullptr)
            continue;
        for (auto animation = animations.Begin(); !(animation == animations.End()); ++animation)
        {
            for (const float time : {-1.0f, 0.0f, 0.37f, 1.0f, 1e9f})
            {
                skeleton->Blend({{T3dAnimation::Cast(*animation), time, 1.0f}});
                skeleton->UpdateWorld();
                TModel::TMeshDataList& entries = skinned.GetMeshes();
                for (auto entry = entries.Begin(); !(entry == entries.End()); ++entry)
                {
                    if (entry->mesh->IsKindOf(TSkinMesh::ClassId()))
                        static_cast<TSkinMesh&>(*entry->mesh).ApplySkeleton(*skeleton);
                }
            }
        }
    }
}

} // namespace HV50
