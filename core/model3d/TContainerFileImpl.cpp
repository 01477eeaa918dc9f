/*
 * Holds the object lists that file-specific containers fill, and publishes their contents as
 * assets. The public getters trigger the load on first use, while loading code works on the list
 * members directly and calls PublishContents once they are filled.
 */
#include "core/model3d/TContainerFileImpl.h"

#include "core/model3d/ContainerNames.h"
#include "core/anim/TAnimation.h"
#include "core/model3d/TCamera.h"
#include "core/model3d/TMesh.h"
#include "core/model3d/TModel.h"

namespace HV50
{

namespace
{

template <typename T> void PublishList(const TString& baseName, const TKvList<std::shared_ptr<T>>& list)
{
    for (auto entry = list.Begin(); !(entry == list.End()); ++entry)
        PublishSubAsset(baseName, (*entry)->GetName(), *entry);
}

} // namespace

const void* TContainerFileImpl::ClassId()
{
    static const char id = 0;
    return &id;
}

bool TContainerFileImpl::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TContainerFile::IsKindOf(classId);
}

void TContainerFileImpl::LoadFirst()
{
    // After a failed load the state is no longer NotLoaded, so the getters return what the lists
    // hold without trying again.
    if (GetLoadState() == NotLoaded)
        LoadAndWait();
}

TCameraList& TContainerFileImpl::GetCameras()
{
    LoadFirst();
    return m_cameras;
}

TMeshList& TContainerFileImpl::GetMeshes()
{
    LoadFirst();
    return m_meshes;
}

TModelList& TContainerFileImpl::GetModels()
{
    LoadFirst();
    return m_models;
}

TAnimationList& TContainerFileImpl::GetAnimations()
{
    LoadFirst();
    return m_animations;
}

TString TContainerFileImpl::GetBaseName() const
{
    return ContainerBaseName(GetFileName());
}

void TContainerFileImpl::PublishContents()
{
    const TString baseName = GetBaseName();
    // The members are used rather than the getters: TDaeFile publishes while its state is still
    // NotLoaded, and a getter would start waiting for the very load it is called from.
    PublishList(baseName, m_cameras);
    PublishList(baseName, m_meshes);
    PublishList(baseName, m_models);
    PublishList(baseName, m_animations);
}

} // namespace HV50
