/*
 * Turns animation samples into one matrix per bone and draws meshes with the result. Animate
 * collects samples from the running instances and Blend mixes them into local poses; UpdateWorld
 * must follow, since it carries those poses down the parent chain into skeleton space. DrawMesh
 * and skinning then read the finished matrices. Bones are addressed in two ways: skin joints look
 * them up by name, while animation channels and attachments use the id.
 */
#include "core/model3d/TSkeleton.h"

#include "core/base/Log.h"
#include "core/model3d/T3dAnimation.h"
#include "core/model3d/TSkinMesh.h"
#include "core/render/TRenderer.h"

#include <cmath>

namespace HV50
{

namespace
{

TString FromStd(const std::string& text)
{
    return TString(text.data(), static_cast<int>(text.size()));
}

struct TPoseSum
{
    TQuat rotation{0, 0, 0, 0};
    TVec3 translation;
    TVec3 scale;
    float weight = 0.0f;
};

TQuat Normalised(const TQuat& q)
{
    // The zero check avoids dividing by 0 when weighted rotations cancel out; the zero quaternion
    // is then returned as it is.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return length != 0.0f ? ScaleQuat(1.0f / length, q) : q;
}

} // namespace

TSkeleton::TSkeleton(const TString& name, std::vector<TBone> bones) : m_name(name), m_bones(std::move(bones))
{
    for (int i = 0; i < GetBoneCount(); ++i)
    {
        TBone& bone = m_bones[static_cast<std::size_t>(i)];
        const int parent = bone.GetParentIndex();
        // Posing visits bones in order: a parent must already be posed, and a bone can never be
        // its own ancestor.
        if (parent != -1 && (parent < 0 || parent >= i))
        {
            Log(TString::Printf(
                "TSkeleton : %s: bone %s names parent %d, not an earlier bone; taken as a root",
                m_name.c_str(), bone.GetName().c_str(), parent));
            bone.SetParentIndex(-1);
        }
        // Assignment lets a later bone replace an earlier one with the same name or id, so lookups
        // find the last of the duplicates.
        m_nameMap[bone.GetName()] = i;
        m_idMap[bone.GetId()] = i;
    }
    UpdateWorld();
}

// The maps hold indices rather than pointers, so they fit the copied bone list as they are. The
// enable_shared_from_this base starts afresh because the copy has its own owner, and the scratch
// samples are not taken over.
TSkeleton::TSkeleton(const TSkeleton& other)
    : TSkinPose(), std::enable_shared_from_this<TSkeleton>(), m_name(other.m_name), m_bones(other.m_bones),
      m_nameMap(other.m_nameMap), m_idMap(other.m_idMap)
{
}

std::shared_ptr<TSkeleton> TSkeleton::CreateFromMessage(const TString& /*baseName*/,
                                                        const HvProtoBuf::Skeleton& message)
{
    std::vector<TBone> bones;
    bones.reserve(static_cast<std::size_t>(message.bones_size()));
    for (const HvProtoBuf::Skeleton::Bone& bone : message.bones())
        bones.push_back(BoneFromMessage(bone));
    return std::make_shared<TSkeleton>(FromStd(message.name()), std::move(bones));
}

void TSkeleton::SaveToMessage(HvProtoBuf::Skeleton& message) const
{
    message.set_name(m_name.c_str(), static_cast<std::size_t>(m_name.ByteLength()));
    for (const TBone& bone : m_bones)
        bone.SaveToMessage(*message.add_bones());
}

void TSkeleton::Animate(const T3dAnimationInstanceList& instances)
{
    // Clearing keeps the capacity for the next call. Between calls the list still shares ownership
    // of the animations last sampled.
    m_samples.clear();
    for (const std::shared_ptr<T3dAnimationInstance>& instance : instances)
    {
        // An instance skipped here does not get its Update call from the skeleton either.
        if (instance == nullptr || instance->GetAnimation() == nullptr || instance->GetWeight() == 0.0f)
            continue;
        instance->Update();
        m_samples.push_back(
            {T3dAnimation::Cast(instance->GetAnimation()), instance->GetProgress(), instance->GetWeight()});
    }
    Blend(m_samples);
}

// Only local poses change here; the skeleton-space matrices need UpdateWorld afterwards.
void TSkeleton::Blend(const std::vector<TPoseSample>& samples)
{
    for (TBone& bone : m_bones)
    {
        TPoseSum sum;
        for (const TPoseSample& sample : samples)
        {
            if (sample.animation == nullptr || sample.weight == 0.0f)
                continue;
            TQuat rotation;
            TVec3 translation;
            TVec3 scale;
            if (!sample.animation->Sample(bone.GetId(), sample.time, rotation, translation, scale))
                continue;
            // The weight is added only after Sample succeeds, so an animation without a channel
            // for this bone does not dilute the others.
            sum.weight += sample.weight;
            // Summed without aligning signs: q and -q of equal weight cancel out.
            sum.rotation += ScaleQuat(sample.weight, rotation);
            sum.translation += sample.weight * translation;
            sum.scale += sample.weight * scale;
        }
        // Translation and scale are divided by the weight that took part: x = 4 at weight 1 and x
        // = 8 at weight 3 sum to 28, and 28 / 4 gives 7. The rotation needs no such division,
        // because normalising removes the common factor.
        if (sum.weight != 0.0f)
            bone.SetPose(Normalised(sum.rotation), sum.translation * (1.0f / sum.weight),
                         sum.scale * (1.0f / sum.weight));
        else
            bone.ClearPose();
    }
}

// One forward pass is enough because the constructor leaves each parent index below the bone's
// own, so the parent's matrix is already current when a child reads it.
void TSkeleton::UpdateWorld()
{
    for (TBone& bone : m_bones)
    {
        const int parent = bone.GetParentIndex();
        bone.UpdateWorld(parent < 0 ? nullptr : &m_bones[static_cast<std::size_t>(parent)]);
    }
}

void TSkeleton::DrawMesh(TMesh& mesh, const TString& attachmentBoneId)
{
    TRenderer& renderer = TRenderer::GetInstance();
    // An empty id and an unknown one both give -1, and the renderer's world matrix is then left
    // alone.
    const int bone = attachmentBoneId.IsEmpty() ? -1 : FindBoneIndexById(attachmentBoneId);
    TMat4 modelWorld;
    if (bone >= 0)
    {
        renderer.GetWorldMatrix(modelWorld);
        TMat4 boneWorld;
        // Pose matrices keep the translation in the fourth column; transposing moves it to the
        // fourth row for the renderer. In that layout the left factor applies first, so the mesh
        // moves with the bone and then with the model.
        m_bones[static_cast<std::size_t>(bone)].GetPoseMatrix().Transpose(boneWorld);
        renderer.SetWorldMatrix(MultiplyMat4(boneWorld, boneWorld, modelWorld));
    }
    // Skinning has to come before Draw, which submits whatever pose the mesh's vertex copy holds.
    // The kind check is what permits the static_cast.
    if (mesh.IsKindOf(TSkinMesh::ClassId()))
        static_cast<TSkinMesh&>(mesh).ApplySkeleton(*this);
    mesh.Draw();
    // Puts the model's matrix back so that the next mesh does not inherit this bone's transform.
    if (bone >= 0)
        renderer.SetWorldMatrix(modelWorld);
}

int TSkeleton::FindBoneIndex(const TString& boneName) const
{
    const auto found = m_nameMap.find(boneName);
    return found == m_nameMap.end() ? -1 : found->second;
}

int TSkeleton::FindBoneIndexById(const TString& boneId) const
{
    const auto found = m_idMap.find(boneId);
    return found == m_idMap.end() ? -1 : found->second;
}

const TMat4& TSkeleton::GetPoseMatrix(int boneIndex) const
{
    static const TMat4 identity;
    // Covers the -1 of a failed lookup. The static matrix makes it possible to return a reference
    // in this case as well.
    if (boneIndex < 0 || boneIndex >= GetBoneCount())
        return identity;
    return m_bones[static_cast<std::size_t>(boneIndex)].GetPoseMatrix();
}

} // namespace HV50
