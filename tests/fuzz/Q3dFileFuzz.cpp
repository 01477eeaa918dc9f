// Feeds arbitrary file bytes to the scene-file container: the parse with its limits, every
// builder, then skinning of every skinned mesh and saving every object back to its message.

#include "core/model3d/TCamera.h"
#include "core/model3d/TQ3dFile.h"
#include "core/model3d/TSkinMesh.h"
#include "core/model3d/TSkinPose.h"
#include "tests/fuzz/FuzzMemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <google/protobuf/stubs/logging.h>

namespace
{

// A skeleton whose bone i is joint i of the skin, every bone turned, stretched and moved.
class FuzzPose : public HV50::TSkinPose
{
public:
    explicit FuzzPose(const HvProtoBuf::Skin& skin) : m_skin(skin)
    {
        m_pose.Set(0, -2, 0, 1, 1, 0, 0, 2, 0, 0, 0.5f, 3, 0, 0, 0, 1);
    }
    const HV50::TString& GetName() const override { return m_name; }
    int FindBoneIndex(const HV50::TString& boneName) const override
    {
        for (int j = 0; j < m_skin.joints_size(); ++j)
            if (m_skin.joints(j) == boneName.c_str())
                return j;
        return -1;
    }
    int GetBoneCount() const override { return m_skin.joints_size(); }
    const HV50::TMat4& GetPoseMatrix(int) const override { return m_pose; }

private:
    const HvProtoBuf::Skin& m_skin;
    HV50::TString m_name = "fuzz";
    HV50::TMat4 m_pose;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The library's own report of every malformed input would drown the fuzzer's output.
    const google::protobuf::LogSilencer quiet;
    const HV50::TFuzzMemoryFile file("fuzz.q3d", data, size);
    HV50::TQ3dFile scene(file.Name());
    if (!scene.Load())
        return 0;

    HV50::TCameraList& cameras = scene.GetCameras();
    for (auto camera = cameras.Begin(); !(camera == cameras.End()); ++camera)
    {
        HvProtoBuf::Camera saved;
        (*camera)->SaveToMessage(saved);
        saved.SerializeAsString();
    }
    HV50::TMeshList& meshes = scene.GetMeshes();
    for (auto mesh = meshes.Begin(); !(mesh == meshes.End()); ++mesh)
    {
        if ((*mesh)->IsKindOf(HV50::TSkinMesh::ClassId()))
        {
            auto& skin = static_cast<HV50::TSkinMesh&>(**mesh);
            HvProtoBuf::Skin saved;
            skin.SaveSkinToMessage(saved);
            skin.ApplySkeleton(FuzzPose(saved));
            saved.SerializeAsString();
        }
        else
        {
            HvProtoBuf::Mesh saved;
            (*mesh)->SaveToMessage(saved);
            saved.SerializeAsString();
        }
    }
    return 0;
}
