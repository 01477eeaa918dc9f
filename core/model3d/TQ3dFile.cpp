/*
 * Loads a scene file once and turns its records into animations, cameras, meshes, skins and
 * models. Load guards the single attempt and sets the load state; ReadAndBuild does the work in
 * stages, checking the size, then the record count, then parsing, and building objects only after
 * all three succeed. Failure at any stage therefore leaves the lists untouched.
 */
#include "core/model3d/TQ3dFile.h"

#include "core/base/Log.h"
#include "core/files/TFile.h"
#include "core/model3d/ContainerNames.h"
#include "core/model3d/ProtobufRuntime.h"
#include "core/model3d/Q3dFileParser.h"
#include "core/model3d/TCameraImpl.h"
#include "core/model3d/TMeshImpl.h"
#include "core/model3d/TSkeletalAnimation.h"
#include "core/model3d/TSkinMesh.h"
#include "core/model3d/TSkinnedModel.h"

#include <google/protobuf/arena.h>
#include <vector>

namespace HV50
{

const void* TQ3dFile::ClassId()
{
    static const char id = 0;
    return &id;
}

bool TQ3dFile::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TContainerFileImpl::IsKindOf(classId);
}

bool TQ3dFile::Load()
{
    if (m_loadResult)
        return *m_loadResult;
    // A state set by other means than this method is reported as it stands, without reading the
    // file.
    if (GetLoadState() != NotLoaded)
        return GetLoadState() == Loaded;
    // An empty file name fails without recording a result or changing the load state.
    if (m_fileName.IsEmpty())
        return false;
    m_loadResult = ReadAndBuild();
    SetLoadState(*m_loadResult ? Loaded : LoadFailed);
    return *m_loadResult;
}

bool TQ3dFile::ReadAndBuild()
{
    std::vector<std::uint8_t> contents;
    {
        TFile file;
        if (!file.Open(m_fileName, TFileMode::Read))
            return false;
        const std::int32_t length = file.GetLength();
        if (length < 0 || static_cast<std::size_t>(length) > MaxQ3dFileBytes)
        {
            Log(TString("TQ3dFile : %s is larger than the 64 MiB a scene file may hold") % m_fileName);
            return false;
        }
        contents.resize(static_cast<std::size_t>(length));
        // A short read counts as failure, so the parser never sees a buffer whose tail is only
        // zero fill.
        if (file.Read(contents.data(), contents.size()) != contents.size())
            return false;
    }

    // Runs on the raw bytes before parsing, so that a file with too many records is refused before
    // message objects are created for them.
    if (!Q3dRecordsFitSize(contents.data(), contents.size()))
    {
        Log(TString("TQ3dFile : %s holds more records than a scene file of its size can; refused") %
            m_fileName);
        return false;
    }
    VerifyProtobufRuntime();
    // The arena owns the scene and all its messages. The raw pointer needs no delete, and nothing
    // built below may keep a reference into a message, because they all go when this function
    // returns.
    google::protobuf::Arena arena;
    auto* scene = google::protobuf::Arena::CreateMessage<HvProtoBuf::Q3dFile>(&arena);
    if (!ParseQ3dFile(contents.data(), contents.size(), *scene))
    {
        Log(TString("TQ3dFile : %s is not a valid scene file") % m_fileName);
        return false;
    }
    contents = {};

    const TString baseName = GetBaseName();
    for (const HvProtoBuf::SkeletalAnimation& message : scene->animations())
    {
        if (std::shared_ptr<TAnimation> animation = TSkeletalAnimation::CreateFromMessage(baseName, message))
            m_animations.PushBack(animation);
    }
    for (const HvProtoBuf::Camera& message : scene->cameras())
    {
        const std::shared_ptr<TCameraImpl> camera = TCameraImpl::CreateFromMessage(baseName, message);
        m_cameras.PushBack(camera);
        // Cameras are published here, whereas TMeshImpl::CreateFromMessage publishes its own mesh.
        PublishSubAsset(baseName, camera->GetName(), camera);
    }
    for (const HvProtoBuf::Mesh& message : scene->meshes())
    {
        if (std::shared_ptr<TMesh> mesh = TMeshImpl::CreateFromMessage(baseName, message))
            m_meshes.PushBack(mesh);
    }
    // Skins go into the same list as plain meshes, after them.
    for (const HvProtoBuf::Skin& message : scene->skins())
    {
        if (std::shared_ptr<TMesh> skin = TSkinMesh::CreateFromMessage(baseName, message))
            m_meshes.PushBack(skin);
    }
    // Models come last because their entries refer to meshes by published name, and
    // BuildModelMeshList drops an entry whose mesh cannot be found yet.
    for (const HvProtoBuf::Model& message : scene->models())
    {
        if (std::shared_ptr<TModel> model = TSkinnedModel::CreateFromMessage(baseName, message))
            m_models.PushBack(model);
    }
    return true;
}

} // namespace HV50
