#pragma once

#include "core/assets/AssetNames.h"
#include "core/assets/TAssetManagerBase.h"
#include "core/base/TString.h"

#include <map>
#include <memory>
#include <mutex>

namespace HV50
{

class TAsset;
class TLoader;

// The registry of assets by name. It holds weak references only, so an asset lives exactly as
// long as some part of the program holds it; an entry whose asset is gone counts as absent.
// Several names may refer to one asset. One process-wide recursive lock guards the names.
//
// The platform data creates the one manager; the newest manager is the one GetAssetManager
// returns, until it is destroyed.
class TAssetManager : public TAssetManagerBase
{
public:
    TAssetManager();
    // Unloads every asset, stops the loader (queued requests are dropped), then forgets the names.
    ~TAssetManager() override;

    TAssetManager(const TAssetManager&) = delete;
    TAssetManager& operator=(const TAssetManager&) = delete;

    // Device loss: Unload of every live asset, under the lock; expired entries are purged.
    void UnloadAll() override;
    // Device reset: Reload of every live asset, outside the lock so that it may queue and register.
    void ReloadAll() override;
    void QueueLoad(const std::shared_ptr<TAsset>& asset, bool wait) override;
    // Hands the reference to the loader's finished list, so that it is dropped on the main thread.
    void ReleaseOnMainThread(const std::shared_ptr<TAsset>& asset) override;

    // The live asset of exactly that name, or null. Never loads.
    std::shared_ptr<TAsset> FindAsset(const TString& name) const;
    // Sets the name's entry. With alias, also the name without options and, unless that ends in
    // "]", that text cut before the last "." of its last path element.
    void AddAsset(const TString& name, const std::shared_ptr<TAsset>& asset, bool alias);
    // Erases exactly that name; its aliases stay.
    void RemoveAsset(const TString& name);

    // The asset of a name: the registered one, else the file found by probing the standard
    // extensions, made by the asset kind of its extension (AssetKinds.h) and registered under
    // the name with aliases. With wait, an asset not yet loaded is loaded before the return.
    // A name no file matches gives null and a log line unless quiet; an extension no kind loads
    // gives null silently. A "<" selector on a 3D container gives the part it names.
    std::shared_ptr<TAsset> LoadAsset(const TString& name, bool wait, bool quiet);

    // Main thread: creates the loader (starting its thread) when there is none, then drops the
    // references of finished requests.
    void ServiceLoader();

private:
    TLoader& Loader();

    std::map<TString, std::weak_ptr<TAsset>, TAssetNameOrder> m_assets;
    std::mutex m_loaderCreation;
    std::unique_ptr<TLoader> m_loader;
};

// The process's asset manager; null when none exists.
TAssetManager* GetAssetManager();

} // namespace HV50
