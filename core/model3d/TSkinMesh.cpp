/*
 * Deforms a mesh on the CPU by blending, for each vertex, the positions that its joints would give
 * it. ApplySkeleton runs the steps in order: make the vertex copy, compute the joint matrices from
 * the skeleton's current pose, then skin each vertex. The source is the inner mesh's bind pose
 * each time, so deformation does not build up from frame to frame. Draw submits the copy together
 * with the inner mesh's indices. The copy is stored in one of two vertex formats, and whichever
 * list is not empty tells the other methods which one applies.
 */
#include "core/model3d/TSkinMesh.h"

#include "core/base/Log.h"
#include "core/model3d/ContainerNames.h"
#include "core/model3d/MeshGeometry.h"
#include "core/model3d/MessageConversions.h"
#include "core/model3d/TMeshImpl.h"
#include "core/model3d/TSkinPose.h"
#include "core/render/TVertexArray.h"

#include <algorithm>

namespace HV50
{

namespace
{

TString TextOf(const std::string& text)
{
    return TString(text.data(), static_cast<int>(text.size()));
}

} // namespace

const void* TSkinMesh::ClassId()
{
    static const char id = 0;
    return &id;
}

TSkinMesh::TSkinMesh(const TString& name, const std::shared_ptr<TMeshImpl>& innerMesh,
                     std::vector<TSkinVertex> influences, const std::vector<TString>& jointNames,
                     const std::vector<TMat4>& inverseBindMatrices)
    : TMesh(name), m_innerMesh(innerMesh), m_influences(std::move(influences))
{
    // Skinning indexes the influences by vertex number without a check, so the list must match the
    // vertex count. Surplus entries are cut off and missing ones are default-constructed.
    m_influences.resize(static_cast<size_t>(innerMesh->GetVertexCount()));
    // With 5 names and 4 matrices the skin has 4 joints, and an influence naming joint 4 is passed
    // over during skinning.
    const size_t jointCount = std::min(jointNames.size(), inverseBindMatrices.size());
    m_jointNames.assign(jointNames.begin(), jointNames.begin() + static_cast<std::ptrdiff_t>(jointCount));
    m_joints.resize(jointCount);
    for (size_t j = 0; j < jointCount; ++j)
        m_joints[j].inverseBind = inverseBindMatrices[j];
    SetLoadState(Loaded);
}

std::shared_ptr<TSkinMesh> TSkinMesh::CreateFromMessage(const TString& baseName,
                                                        const HvProtoBuf::Skin& message)
{
    const TString name = TextOf(message.name());
    std::vector<TSkinVertex> influences;
    influences.reserve(static_cast<size_t>(message.vertex_weights_size()));
    for (const HvProtoBuf::Skin::VertexSkinData& entry : message.vertex_weights())
        influences.push_back(SkinVertexFromMessage(entry));

    // The inner mesh comes before the skin because the constructor reads its vertex count; on
    // failure the skin is not published.
    const std::shared_ptr<TMeshImpl> innerMesh = TMeshImpl::CreateFromMessage(baseName, message.mesh());
    if (!innerMesh)
    {
        Log(TString("TSkinMesh : %s has no usable mesh") % SubAssetName(baseName, name));
        return nullptr;
    }

    std::vector<TString> jointNames;
    jointNames.reserve(static_cast<size_t>(message.joints_size()));
    for (const std::string& joint : message.joints())
        jointNames.push_back(TextOf(joint));
    std::vector<TMat4> inverseBindMatrices;
    inverseBindMatrices.reserve(static_cast<size_t>(message.inverse_bind_matrices_size()));
    for (const HvProtoBuf::Mat4& matrix : message.inverse_bind_matrices())
        inverseBindMatrices.push_back(Mat4FromMessage(matrix));

    auto skin =
        std::make_shared<TSkinMesh>(name, innerMesh, std::move(influences), jointNames, inverseBindMatrices);
    PublishSubAsset(baseName, name, skin);
    return skin;
}

bool TSkinMesh::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TMesh::IsKindOf(classId);
}

// The skeleton must already be posed, for example by TSkeleton::UpdateWorld, since its matrices
// are taken as they stand.
void TSkinMesh::ApplySkeleton(const TSkinPose& skeleton)
{
    MakeDeformedCopy();
    UpdateJointMatrices(skeleton);
    const int vertexCount = GetVertexCount();
    for (int i = 0; i < vertexCount; ++i)
    {
        if (!m_deformedNormalVertices.empty())
            SkinNormalVertex(i);
        else
            SkinColorVertex(i);
    }
}

// Whole vertices are copied, so the fields that skinning does not write keep their bind values.
// Normal vertices take precedence, and at most one of the two lists is filled. An existing copy is
// kept, along with its last pose.
void TSkinMesh::MakeDeformedCopy()
{
    if (!m_deformedNormalVertices.empty() || !m_deformedColorVertices.empty())
        return;
    const size_t count = static_cast<size_t>(m_innerMesh->GetVertexCount());
    if (const TNormalVertex* vertices = m_innerMesh->GetNormalVertices())
        m_deformedNormalVertices.assign(vertices, vertices + count);
    else if (const TColorVertex* vertices = m_innerMesh->GetColorVertices())
        m_deformedColorVertices.assign(vertices, vertices + count);
}

// The cache key is the skeleton's name, so skeletons that share a name share one entry and must
// list their bones in the same order. The copies made by TSkinnedModel meet this. The returned
// reference survives later insertions, as std::map does not move its elements.
const std::vector<int>& TSkinMesh::BoneIndicesOf(const TSkinPose& skeleton)
{
    const auto cached = m_boneIndexCache.find(skeleton.GetName());
    if (cached != m_boneIndexCache.end())
        return cached->second;
    std::vector<int> bones;
    bones.reserve(m_jointNames.size());
    for (const TString& jointName : m_jointNames)
    {
        const int bone = skeleton.FindBoneIndex(jointName);
        // A missing bone is still stored as -1 to keep the list parallel to the joints. Since the
        // result is cached, the message appears once per skeleton name and joint rather than at
        // each draw.
        if (bone < 0)
            Log(TString::Printf("TSkinMesh : Skeleton %s has no bone %s for skin %s",
                                skeleton.GetName().c_str(), jointName.c_str(), GetName().c_str()));
        bones.push_back(bone);
    }
    return m_boneIndexCache.emplace(skeleton.GetName(), std::move(bones)).first->second;
}

// The skin matrix first takes a bind-pose point into the joint's space and then out to where the
// bone is now. For a joint bound at x = 2 and posed at x = 5, a vertex at x = 3 becomes 1 and then
// 6.
void TSkinMesh::UpdateJointMatrices(const TSkinPose& skeleton)
{
    const std::vector<int>& bones = BoneIndicesOf(skeleton);
    for (size_t j = 0; j < m_joints.size(); ++j)
    {
        TJointMatrices& joint = m_joints[j];
        const int bone = bones[j];
        // A joint the skeleton lacks stays in its bind pose.
        if (bone < 0 || bone >= skeleton.GetBoneCount())
            joint.skin.SetIdentity();
        else
            MultiplyMat4(joint.skin, skeleton.GetPoseMatrix(bone), joint.inverseBind);
        // Normals need the inverse transpose to stay perpendicular to the surface under uneven
        // scale: a skin matrix that doubles x halves the x of a normal. The transpose also moves
        // the translation out of the fourth column, so an affine skin matrix adds no offset to
        // normals.
        TMat4 inverse;
        joint.skin.Invert(inverse);
        inverse.Transpose(joint.normal);
    }
}

void TSkinMesh::SkinNormalVertex(int index)
{
    const TNormalVertex& bind = m_innerMesh->GetNormalVertices()[index];
    const TSkinVertex& influence = m_influences[static_cast<size_t>(index)];
    TVec3 position;
    TVec3 normal;
    bool influenced = false;
    // The first weight of 0 ends the list, so used influences must be packed at the front; a
    // weight behind a 0 is not read.
    for (int k = 0; k < TSkinVertex::MaxInfluences && influence.weights[k] != 0.0f; ++k)
    {
        if (influence.joints[k] >= m_joints.size())
            continue;
        const TJointMatrices& joint = m_joints[influence.joints[k]];
        const float weight = influence.weights[k];
        TVec3 moved;
        // The sum is not divided by the total weight, so the weights are expected to add up to 1:
        // 0.75 of x = 4 and 0.25 of x = 8 give 5.
        position += weight * TransformPoint3x4(moved, bind.position, joint.skin);
        TVec3 turned;
        // Each turned normal is brought to unit length before weighting, so that a scaling joint
        // does not count for more than its weight. The sum is normalised again below because
        // blending unit vectors shortens it.
        normal += weight * TransformPoint3x4(turned, bind.normal, joint.normal).Normalize();
        influenced = true;
    }
    // Without this return a vertex that no joint moves would collapse to the origin; its entry in
    // the copy is left alone instead.
    if (!influenced)
        return;
    TNormalVertex& deformed = m_deformedNormalVertices[static_cast<size_t>(index)];
    deformed.position = position;
    deformed.normal = normal.Normalize();
}

// This format gets a new position only, weighted by the same rules as in SkinNormalVertex.
void TSkinMesh::SkinColorVertex(int index)
{
    const TColorVertex& bind = m_innerMesh->GetColorVertices()[index];
    const TSkinVertex& influence = m_influences[static_cast<size_t>(index)];
    TVec3 position;
    bool influenced = false;
    for (int k = 0; k < TSkinVertex::MaxInfluences && influence.weights[k] != 0.0f; ++k)
    {
        if (influence.joints[k] >= m_joints.size())
            continue;
        TVec3 moved;
        position += influence.weights[k] *
                    TransformPoint3x4(moved, bind.position, m_joints[influence.joints[k]].skin);
        influenced = true;
    }
    if (influenced)
        m_deformedColorVertices[static_cast<size_t>(index)].position = position;
}

void TSkinMesh::Draw()
{
    // Both lists are empty until the first skinning or the first request for vertices, so the
    // inner mesh draws itself. After that the copy is drawn, even if it still holds the bind pose.
    if (m_deformedNormalVertices.empty() && m_deformedColorVertices.empty())
    {
        m_innerMesh->Draw();
        return;
    }
    const int count = m_innerMesh->GetVertexCount();
    const TVertexArray vertices = m_deformedNormalVertices.empty()
                                      ? TVertexArray::CreateColorUv3d(m_deformedColorVertices.data(), count)
                                      : TVertexArray::CreateNormalUv(m_deformedNormalVertices.data(), count);
    // Skinning moves vertices but does not renumber them, so the inner mesh's index list and
    // primitive type remain valid for the copy.
    DrawMeshPrimitives(vertices, m_innerMesh->GetIndexList(), m_innerMesh->GetPrimitiveType());
}

const std::uint16_t* TSkinMesh::GetIndices() const
{
    return m_innerMesh->GetIndices();
}

int TSkinMesh::GetIndexCount() const
{
    return m_innerMesh->GetIndexCount();
}

// Null means that the copy is not in this format. Otherwise the pointer leads into the copy that
// Draw submits, and the next ApplySkeleton overwrites the positions and normals of influenced
// vertices.
TNormalVertex* TSkinMesh::GetNormalVertices()
{
    MakeDeformedCopy();
    return m_deformedNormalVertices.empty() ? nullptr : m_deformedNormalVertices.data();
}

TColorVertex* TSkinMesh::GetColorVertices()
{
    MakeDeformedCopy();
    return m_deformedColorVertices.empty() ? nullptr : m_deformedColorVertices.data();
}

int TSkinMesh::GetVertexCount() const
{
    return m_innerMesh->GetVertexCount();
}

// Saves the bind pose from the inner mesh, not the deformed copy, so the current pose does not
// leak into the file. Influences and joints are written as the constructor fitted them, with one
// matrix per joint name.
void TSkinMesh::SaveSkinToMessage(HvProtoBuf::Skin& message) const
{
    message.set_name(GetName().c_str(), static_cast<size_t>(GetName().ByteLength()));
    for (const TSkinVertex& influence : m_influences)
        SkinVertexToMessage(influence, *message.add_vertex_weights());
    m_innerMesh->SaveToMessage(*message.mutable_mesh());
    for (const TString& joint : m_jointNames)
        message.add_joints(joint.c_str(), static_cast<size_t>(joint.ByteLength()));
    for (const TJointMatrices& joint : m_joints)
        Mat4ToMessage(joint.inverseBind, *message.add_inverse_bind_matrices());
}

} // namespace HV50
