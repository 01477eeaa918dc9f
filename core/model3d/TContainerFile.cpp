/*
 * Finds or creates the container for a scene file's path and looks up the objects inside it by
 * name. Open asks the asset manager for the path first and otherwise picks the container class
 * from the extension, registers the new container and loads or queues it. The asset finders
 * registered here lead to the same code: one opens the container, the other resolves an object
 * selector in it. Looking up an object goes through the list getters, so it can wait for a load.
 */
#include "core/model3d/TContainerFile.h"

#include "core/anim/TAnimation.h"
#include "core/assets/AssetKinds.h"
#include "core/assets/TAssetManager.h"
#include "core/base/Log.h"
#include "core/model3d/TCamera.h"
#include "core/model3d/TDaeFile.h"
#include "core/model3d/TMesh.h"
#include "core/model3d/TModel.h"
#include "core/model3d/TQ3dFile.h"
#include "core/render/ThreeDEffectCreators.h"

#include <string_view>

namespace HV50
{

namespace
{

template <typename T>
std::shared_ptr<T> FindByName(const TKvList<std::shared_ptr<T>>& list, const TString& name)
{
    for (auto entry = list.Begin(); !(entry == list.End()); ++entry)
    {
        if ((*entry)->GetName() == name)
            return *entry;
    }
    return nullptr;
}

std::shared_ptr<TContainerFile> AsContainer(const std::shared_ptr<TAsset>& asset)
{
    // The kind check is what makes the static cast below valid; a null asset and one of another
    // kind both give null.
    if (!asset || !asset->IsKindOf(TContainerFile::ClassId()))
        return nullptr;
    return std::static_pointer_cast<TContainerFile>(asset);
}

void LoadNowOrQueue(TContainerFile& container, bool loadNow)
{
    // An immediate load runs only from NotLoaded, so a container that is already loaded, or whose
    // load failed, is not loaded again here.
    if (!loadNow)
        container.RequestLoad(false);
    else if (container.GetLoadState() == TAsset::NotLoaded)
        container.LoadAndWait();
}

std::shared_ptr<TAsset> FindContainerAsset(const TString& fileName)
{
    return TContainerFile::Open(fileName, false);
}

// The selector arrives as "<object>".
std::shared_ptr<TAsset> FindContainerPart(const std::shared_ptr<TAsset>& asset, const TString& selector)
{
    // An asset that is not a container is returned whole, with the selector ignored; a container
    // without an object of that name gives null.
    const std::shared_ptr<TContainerFile> container = AsContainer(asset);
    if (!container)
        return asset;
    std::string_view name(selector.c_str(), static_cast<size_t>(selector.ByteLength()));
    // Each bracket is optional and removed at most once: "<Box>" and "Box" both look up "Box". For
    // a lone "<" the second test sees an empty name and removes nothing.
    if (name.starts_with('<'))
        name.remove_prefix(1);
    if (name.ends_with('>'))
        name.remove_suffix(1);
    return container->FindAsset(TString(name.data(), static_cast<int>(name.size())));
}

// A scene file's extension in other letters (scene.DAE): the name is not read as a scene file,
// which the person who named it should learn.
void NoteSceneExtensionCase(const TString& path)
{
    // Open calls this after its case-sensitive tests have failed, so a match in the lowered copy
    // means that only the letter case differs.
    TString lower = path;
    lower.ToLower();
    if (lower.Find(".dae") >= 0 || lower.Find(".q3d") >= 0)
        Log(TString("TContainerFile::Open: %s is not read as a scene file: only names with \".dae\" or "
                    "\".q3d\" in lower case are; rename the file") %
            path);
}

} // namespace

const void* TContainerFile::ClassId()
{
    static const char id = 0;
    return &id;
}

bool TContainerFile::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TAsset::IsKindOf(classId);
}

std::shared_ptr<TContainerFile> TContainerFile::Open(const TString& path, bool loadNow)
{
    TAssetManager* manager = GetAssetManager();
    if (!manager)
    {
        Log(TString("TContainerFile::Open: no asset manager to open %s") % path);
        return nullptr;
    }
    if (const std::shared_ptr<TAsset> registered = manager->FindAsset(path))
    {
        const std::shared_ptr<TContainerFile> container = AsContainer(registered);
        if (!container)
        {
            Log(TString::Printf("TContainerFile::Open: %s is registered as a %s, not a container",
                                path.c_str(), registered->GetClassName()));
            return nullptr;
        }
        // With loadNow false, a registered container is returned in whatever state it is in and is
        // not queued again.
        if (loadNow && container->GetLoadState() == NotLoaded)
            container->LoadAndWait();
        return container;
    }

    std::shared_ptr<TContainerFile> container;
    if (path.Find(".q3d") >= 0)
        container = std::make_shared<TQ3dFile>(path);
    else if (path.Find(".dae") >= 0)
        container = std::make_shared<TDaeFile>(path);
    else
    {
        NoteSceneExtensionCase(path);
        const std::shared_ptr<TAsset> loaded = manager->LoadAsset(path, loadNow, false);
        if (!loaded)
            return nullptr;
        container = AsContainer(loaded);
        if (!container)
        {
            Log(TString::Printf("TContainerFile::Open: %s is a %s, not a container", path.c_str(),
                                loaded->GetClassName()));
            return nullptr;
        }
    }
    // Registering comes before loading, so that opening the same path again during the load can
    // find this container instead of making a second one. A failed load still returns the
    // container; its load state tells the outcome.
    manager->AddAsset(path, container, false);
    LoadNowOrQueue(*container, loadNow);
    return container;
}

void TContainerFile::RegisterAssetKind()
{
    // This finder only queues the load, so the container it returns may not have been read yet;
    // the part finder's lookup then waits in the list getters.
    SetAssetFinder(TAssetKind::Container, &FindContainerAsset);
    SetAssetPartFinder(&FindContainerPart);
    Register3dEffectCreators();
}

std::shared_ptr<TCamera> TContainerFile::FindCamera(const TString& name)
{
    return FindByName(GetCameras(), name);
}

std::shared_ptr<TMesh> TContainerFile::FindMesh(const TString& name)
{
    return FindByName(GetMeshes(), name);
}

std::shared_ptr<TModel> TContainerFile::FindModel(const TString& name)
{
    return FindByName(GetModels(), name);
}

std::shared_ptr<TAnimation> TContainerFile::FindAnimation(const TString& name)
{
    return FindByName(GetAnimations(), name);
}

std::shared_ptr<TAsset> TContainerFile::FindAsset(const TString& name)
{
    // A name used in several lists gives the object from the earliest one: a camera "Main" hides a
    // mesh "Main".
    if (std::shared_ptr<TAsset> camera = FindCamera(name))
        return camera;
    if (std::shared_ptr<TAsset> mesh = FindMesh(name))
        return mesh;
    if (std::shared_ptr<TAsset> model = FindModel(name))
        return model;
    return FindAnimation(name);
}

} // namespace HV50
