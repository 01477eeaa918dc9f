#pragma once

#include "core/base/TMat4.h"
#include "core/base/TQuat.h"
#include "core/base/TString.h"
#include "core/base/TVec3.h"
#include "core/model3d/schema/skeleton.pb.h"

#include <cfloat>
#include <memory>

namespace HV50
{

// One bone of a skeleton: its rest transform relative to its parent and an animated local pose.
// Matrices are in column layout, the translation in the fourth column.
class TBone : public std::enable_shared_from_this<TBone>
{
public:
    // The component value of a pose that is not set.
    static constexpr float NotSet = -FLT_MAX;

    TBone(const TString& name, const TString& id, int parentIndex, const TMat4& bindMatrix);
    TBone(const TBone& other) = default;
    TBone& operator=(const TBone& other) = default;
    virtual ~TBone() = default;

    // Leaves the bone to its bind matrix at the next UpdateWorld.
    void ClearPose();
    void SetPose(const TQuat& rotation, const TVec3& translation, const TVec3& scale);
    // The pose counts as set when the translation's x is not the not-set value.
    bool IsPoseSet() const { return m_translation.x != NotSet; }
    // Recomputes the pose matrix in skeleton space; parent is null for a root bone, whose scale
    // is not applied.
    void UpdateWorld(const TBone* parent);

    const TMat4& GetPoseMatrix() const { return m_poseMatrix; }
    const TQuat& GetRotation() const { return m_rotation; }
    const TVec3& GetTranslation() const { return m_translation; }
    const TVec3& GetScale() const { return m_scale; }
    const TMat4& GetBindMatrix() const { return m_bindMatrix; }
    const TString& GetName() const { return m_name; }
    const TString& GetId() const { return m_id; }
    int GetParentIndex() const { return m_parentIndex; }
    void SetParentIndex(int parentIndex) { m_parentIndex = parentIndex; }

    // Writes name, id, the parent (when not 0), the bind translation and rotation; the bind
    // matrix's scale is not kept.
    void SaveToMessage(HvProtoBuf::Skeleton::Bone& message) const;

private:
    TMat4 m_poseMatrix;
    TQuat m_rotation;
    TVec3 m_translation;
    TVec3 m_scale;
    TMat4 m_bindMatrix;
    TString m_name;
    TString m_id;
    int m_parentIndex;
};

// The bone of a scene-file message: the bind matrix from its rotation and translation; an absent
// parent reads 0.
TBone BoneFromMessage(const HvProtoBuf::Skeleton::Bone& message);

} // namespace HV50
