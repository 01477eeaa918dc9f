#pragma once

#include "core/base/TMat4.h"
#include "core/model3d/TMesh.h"
#include "core/model3d/schema/skin.pb.h"

#include <map>
#include <vector>

namespace HV50
{

class TMeshImpl;
class TSkinPose;

// The matrices of one joint of a skin, in the column layout of the skeleton.
struct TJointMatrices
{
    TMat4 inverseBind;
    TMat4 skin;
    // The inverse transpose of the skin matrix, for normals.
    TMat4 normal;
};

// A mesh deformed on the CPU by the bones of a skeleton. The bind-pose mesh stays untouched;
// skinning writes into a copy of its vertices made on first use.
class TSkinMesh : public TMesh
{
public:
    static const void* ClassId();

    // The inner mesh must exist. Joint names and inverse bind matrices are paired up to the
    // shorter list. The influences are fitted to the inner mesh's vertex count; missing entries
    // influence nothing.
    TSkinMesh(const TString& name, const std::shared_ptr<TMeshImpl>& innerMesh,
              std::vector<TSkinVertex> influences, const std::vector<TString>& jointNames,
              const std::vector<TMat4>& inverseBindMatrices);

    // The skin of a scene-file message, published as baseName<name>; its bind-pose mesh is built
    // and published under its own name. Null when that mesh is refused.
    static std::shared_ptr<TSkinMesh> CreateFromMessage(const TString& baseName,
                                                        const HvProtoBuf::Skin& message);

    const char* GetClassName() const override { return "TSkinMesh"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }
    bool Load() override { return GetLoadState() == Loaded; }

    // Poses the deformed copy from the skeleton's current bone matrices. Influences naming a
    // joint the skin lacks are passed over; a vertex left without any keeps its bind pose.
    void ApplySkeleton(const TSkinPose& skeleton);
    // The pose of the last skinning, or the bind pose before the first.
    void Draw() override;
    const std::uint16_t* GetIndices() const override;
    int GetIndexCount() const override;
    // The deformed copy, made first when missing.
    TNormalVertex* GetNormalVertices() override;
    TColorVertex* GetColorVertices() override;
    int GetVertexCount() const override;
    void SaveSkinToMessage(HvProtoBuf::Skin& message) const;

    const std::shared_ptr<TMeshImpl>& GetInnerMesh() const { return m_innerMesh; }
    const std::vector<TJointMatrices>& GetJoints() const { return m_joints; }

private:
    void MakeDeformedCopy();
    void UpdateJointMatrices(const TSkinPose& skeleton);
    // The bone of every joint in the skeleton, resolved once per skeleton name.
    const std::vector<int>& BoneIndicesOf(const TSkinPose& skeleton);
    void SkinNormalVertex(int index);
    void SkinColorVertex(int index);

    std::shared_ptr<TMeshImpl> m_innerMesh;
    std::vector<TSkinVertex> m_influences;
    std::vector<TNormalVertex> m_deformedNormalVertices;
    std::vector<TColorVertex> m_deformedColorVertices;
    std::vector<TJointMatrices> m_joints;
    std::map<TString, std::vector<int>> m_boneIndexCache;
    std::vector<TString> m_jointNames;
};

} // namespace HV50
