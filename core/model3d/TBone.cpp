/*
 * Turns a bone's animated local pose, or its bind matrix when no pose is set, into a matrix in
 * skeleton space, and converts the bone to and from its scene-file message. UpdateWorld reads the
 * parent's pose matrix as it stands, so parents have to be updated before their children. SetPose
 * and ClearPose leave the pose matrix alone; it follows at the next UpdateWorld.
 */
#include "core/model3d/TBone.h"

#include "core/model3d/MessageConversions.h"

namespace HV50
{

namespace
{

void SetColumnTranslation(TMat4& matrix, const TVec3& translation)
{
    matrix.m[0][3] = translation.x;
    matrix.m[1][3] = translation.y;
    matrix.m[2][3] = translation.z;
}

} // namespace

TBone::TBone(const TString& name, const TString& id, int parentIndex, const TMat4& bindMatrix)
    : m_bindMatrix(bindMatrix), m_name(name), m_id(id), m_parentIndex(parentIndex)
{
    ClearPose();
}

// Only the translation's x decides whether a pose is set; the other components are reset so that
// the getters do not return parts of an old pose.
void TBone::ClearPose()
{
    m_rotation = TQuat(NotSet, NotSet, NotSet, NotSet);
    m_translation = TVec3(NotSet, NotSet, NotSet);
    m_scale = TVec3(NotSet, NotSet, NotSet);
}

void TBone::SetPose(const TQuat& rotation, const TVec3& translation, const TVec3& scale)
{
    m_rotation = rotation;
    m_translation = translation;
    m_scale = scale;
}

void TBone::UpdateWorld(const TBone* parent)
{
    if (!IsPoseSet())
    {
        if (parent != nullptr)
            MultiplyMat4(m_poseMatrix, parent->m_poseMatrix, m_bindMatrix);
        else
            m_poseMatrix = m_bindMatrix;
        return;
    }
    TMat4 local;
    m_rotation.ToMatrix(local);
    SetColumnTranslation(local, m_translation);
    if (parent == nullptr)
    {
        m_poseMatrix = local;
        return;
    }
    // Scaling the columns applies the scale before the rotation: a scale of (2, 1, 1) doubles
    // column 0, the bone's own x axis, and leaves the translation in column 3 as it is.
    const float scale[3] = {m_scale.x, m_scale.y, m_scale.z};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            local.m[row][column] *= scale[column];
    MultiplyMat4(m_poseMatrix, parent->m_poseMatrix, local);
}

void TBone::SaveToMessage(HvProtoBuf::Skeleton::Bone& message) const
{
    message.set_name(m_name.c_str(), static_cast<std::size_t>(m_name.ByteLength()));
    message.set_id(m_id.c_str(), static_cast<std::size_t>(m_id.ByteLength()));
    // Index 0 can stay unwritten because BoneFromMessage reads an absent parent as 0.
    if (m_parentIndex != 0)
        message.set_parent(m_parentIndex);
    Vec3ToMessage(TVec3(m_bindMatrix.m[0][3], m_bindMatrix.m[1][3], m_bindMatrix.m[2][3]),
                  *message.mutable_translation());
    QuatToMessage(TQuat::FromMatrix(m_bindMatrix), *message.mutable_rotation());
}

TBone BoneFromMessage(const HvProtoBuf::Skeleton::Bone& message)
{
    TMat4 bind;
    QuatFromMessage(message.rotation()).ToMatrix(bind);
    SetColumnTranslation(bind, Vec3FromMessage(message.translation()));
    return TBone(TString(message.name().data(), static_cast<int>(message.name().size())),
                 TString(message.id().data(), static_cast<int>(message.id().size())), message.parent(), bind);
}

} // namespace HV50
