/*
 * Draws a model whose meshes follow a skeleton. Draw poses the model's own skeleton from the
 * running animations and passes it on to the entries; a model without a skeleton behaves as a
 * plain TModelImpl.
 */
#include "core/model3d/TSkinnedModel.h"

#include "core/model3d/ContainerNames.h"
#include "core/model3d/MessageConversions.h"

namespace HV50
{

const void* TSkinnedModel::ClassId()
{
    static const char id = 0;
    return &id;
}

// The copy gives each model a pose of its own, so two models built from one skeleton can play
// different animations.
TSkinnedModel::TSkinnedModel(const TString& name, const std::shared_ptr<TSkeleton>& skeleton,
                             const TMeshDataList& entries, const TMat4& transform)
    : TModelImpl(name, entries, transform),
      m_skeleton(skeleton != nullptr ? std::make_shared<TSkeleton>(*skeleton) : nullptr)
{
    SetLoadState(Loaded);
}

std::shared_ptr<TSkinnedModel> TSkinnedModel::CreateFromMessage(const TString& baseName,
                                                                const HvProtoBuf::Model& message)
{
    // An unset protobuf field reads as a default message, so without the has_skeleton test such a
    // model would get a skeleton with no bones instead of none.
    const std::shared_ptr<TSkeleton> skeleton =
        message.has_skeleton() ? TSkeleton::CreateFromMessage(baseName, message.skeleton()) : nullptr;
    const TString name(message.name().data(), static_cast<int>(message.name().size()));
    auto model = std::make_shared<TSkinnedModel>(name, skeleton, BuildModelMeshList(baseName, message),
                                                 Mat4FromMessage(message.matrix()));
    PublishSubAsset(baseName, name, model);
    return model;
}

bool TSkinnedModel::IsKindOf(const void* classId) const
{
    return classId == ClassId() || classId == TModelImpl::ClassId() || TModel::IsKindOf(classId);
}

void TSkinnedModel::Draw(TMeshDataList& entries, const T3dAnimationInstanceList& animations,
                         const TMat4& world)
{
    if (m_skeleton == nullptr)
    {
        TModelImpl::Draw(entries, animations, world);
        return;
    }
    // The order matters: Animate sets local poses, UpdateWorld turns them into skeleton-space
    // matrices, and DrawEntries receives the finished skeleton.
    m_skeleton->Animate(animations);
    m_skeleton->UpdateWorld();
    DrawEntries(entries, world, m_skeleton.get());
}

void TSkinnedModel::SaveToMessage(HvProtoBuf::Model& message)
{
    // Calling mutable_skeleton creates the field, so it is reached only when there is a skeleton
    // to store.
    if (m_skeleton != nullptr)
        m_skeleton->SaveToMessage(*message.mutable_skeleton());
    TModelImpl::SaveToMessage(message);
}

} // namespace HV50
