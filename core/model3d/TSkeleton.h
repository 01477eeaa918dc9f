#pragma once

#include "core/model3d/T3dAnimationInstance.h"
#include "core/model3d/TBone.h"
#include "core/model3d/TSkinPose.h"
#include "core/model3d/schema/skeleton.pb.h"

#include <map>
#include <memory>
#include <vector>

namespace HV50
{

class T3dAnimation;
class TMesh;

// What one running animation contributes to a pose: the animation, its current time in seconds
// and its blend weight.
struct TPoseSample
{
    std::shared_ptr<T3dAnimation> animation;
    float time = 0.0f;
    float weight = 1.0f;
};

// A named list of bones, parents before their children, posed into one matrix per bone.
class TSkeleton : public TSkinPose, public std::enable_shared_from_this<TSkeleton>
{
public:
    // A parent index out of range or not below the bone's own index makes that bone a root
    // (logged). Poses every bone from its bind matrices.
    TSkeleton(const TString& name, std::vector<TBone> bones);
    TSkeleton(const TSkeleton& other);
    ~TSkeleton() override = default;

    // The base name is not used: skeletons are not published.
    static std::shared_ptr<TSkeleton> CreateFromMessage(const TString& baseName,
                                                        const HvProtoBuf::Skeleton& message);
    void SaveToMessage(HvProtoBuf::Skeleton& message) const;

    // Updates the running instances (those with an animation and a weight other than 0), then
    // blends their samples at each instance's progress.
    void Animate(const T3dAnimationInstanceList& instances);
    // Sets every bone's local pose to the weighted blend of the samples that drive it; a bone no
    // sample drives falls back to its bind matrix. Samples without an animation or of weight 0
    // count for nothing.
    void Blend(const std::vector<TPoseSample>& samples);
    // Poses every bone in skeleton space, parents first.
    void UpdateWorld();
    // Draws the mesh posed by this skeleton; with the id of a bone the mesh rides on that bone.
    // An unknown id draws the mesh in model space.
    void DrawMesh(TMesh& mesh, const TString& attachmentBoneId);
    std::shared_ptr<TSkeleton> GetShared() { return shared_from_this(); }

    const TString& GetName() const override { return m_name; }
    int FindBoneIndex(const TString& boneName) const override;
    int GetBoneCount() const override { return static_cast<int>(m_bones.size()); }
    const TMat4& GetPoseMatrix(int boneIndex) const override;
    // The index of the bone of that id; -1 when none has it.
    int FindBoneIndexById(const TString& boneId) const;

    const std::vector<TBone>& GetBones() const { return m_bones; }

private:
    TString m_name;
    std::vector<TBone> m_bones;
    std::map<TString, int> m_nameMap;
    std::map<TString, int> m_idMap;
    // Animate's samples, kept to avoid an allocation per draw.
    std::vector<TPoseSample> m_samples;
};

} // namespace HV50
