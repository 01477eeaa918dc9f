// Feeds arbitrary file bytes to the scene-file container: the parse with its limits, every
// builder, then skinning of every skinned mesh, posing every model's skeleton with every animation
// at a few times (skinning its skins each time), and saving every object back to its message.

#include "core/model3d/TCamera.h"
#include "core/model3d/TQ3dFile.h"
#include "core/model3d/TSkeletalAnimation.h"
#include "core/model3d/TSkinMesh.h"
#include "tests/fuzz/FuzzMemoryFile.h"
#include "tests/fuzz/FuzzModelPoses.h"
#include "tests/fuzz/FuzzSkinPose.h"

#include <cstddef>
#include <cstdint>
#include <google/protobuf/stubs/logging.h>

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
            skin.ApplySkeleton(HV50::FuzzSkinPose(saved));
            saved.SerializeAsString();
        }
        else
        {
            HvProtoBuf::Mesh saved;
            (*mesh)->SaveToMessage(saved);
            saved.SerializeAsString();
        }
    }

    HV50::TAnimationList& animations = scene.GetAnimations();
    for (auto animation = animations.Begin(); !(animation == animations.End()); ++animation)
    {
        if ((*animation)->IsKindOf(HV50::TSkeletalAnimation::ClassId()))
        {
            HvProtoBuf::SkeletalAnimation saved;
            static_cast<HV50::TSkeletalAnimation&>(**animation).SaveToMessage(saved);
            saved.SerializeAsString();
        }
    }
    HV50::PoseEveryModel(scene);
    return 0;
}
