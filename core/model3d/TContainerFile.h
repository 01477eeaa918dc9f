#pragma once

#include "core/assets/TAsset.h"
#include "core/base/TKvLinkList.h"
#include "core/base/TString.h"

#include <memory>

namespace HV50
{

class TAnimation;
class TCamera;
class TMesh;
class TModel;

using TCameraList = TKvLinkList<std::shared_ptr<TCamera>>;
using TMeshList = TKvLinkList<std::shared_ptr<TMesh>>;
using TModelList = TKvLinkList<std::shared_ptr<TModel>>;
using TAnimationList = TKvLinkList<std::shared_ptr<TAnimation>>;

// One 3D scene file loaded as a single asset. Once loaded it lists the file's cameras, meshes,
// models and animations, finds them by name, and each of them is also an asset of its own
// under the container's base name + "<" + object name + ">".
class TContainerFile : public TAsset
{
public:
    static const void* ClassId();

    // The container of a path: the asset registered under it, else a new ".q3d" or ".dae"
    // container (the extension anywhere in the path, ".q3d" tested first), else whatever the asset manager
    // loads for the path, when that is a container. A new container is registered under the path and loaded
    // now or queued. Null, with a log line, when the path gives no container.
    static std::shared_ptr<TContainerFile> Open(const TString& path, bool loadNow);
    // Enters the container kind ("q3d", "dae") and its "<object>" selector with the asset manager,
    // and the 3D effect classes with the effect factory.
    static void RegisterAssetKind();

    const char* GetClassName() const override { return "TContainerFile"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }

    virtual TString GetFileName() const = 0;
    // The lists; a container not yet loaded is loaded first, and the call waits for it.
    virtual TCameraList& GetCameras() = 0;
    virtual TMeshList& GetMeshes() = 0;
    virtual TModelList& GetModels() = 0;
    virtual TAnimationList& GetAnimations() = 0;
    // The first object of exactly that name (case-sensitive), or null.
    virtual std::shared_ptr<TCamera> FindCamera(const TString& name);
    virtual std::shared_ptr<TMesh> FindMesh(const TString& name);
    virtual std::shared_ptr<TModel> FindModel(const TString& name);
    virtual std::shared_ptr<TAnimation> FindAnimation(const TString& name);
    // Cameras first, then meshes, models and animations.
    virtual std::shared_ptr<TAsset> FindAsset(const TString& name);

protected:
    TContainerFile() = default;
};

} // namespace HV50
