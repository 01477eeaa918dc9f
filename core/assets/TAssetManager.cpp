/*
 * Resolves asset names to shared objects through a map of weak references. A lookup that misses
 * splits the name, probes for a file, lets the finder for that file's kind make the asset, and
 * registers the result under the name and its aliases. LoadAsset takes the map lock only for the
 * lookup and the registration, not while a file is probed or an asset is loaded. Load requests and
 * references to be dropped later go to a loader, which is created on first use.
 */
#include "core/assets/TAssetManager.h"

#include "core/assets/AssetKinds.h"
#include "core/assets/TAsset.h"
#include "core/assets/TLoader.h"
#include "core/base/Log.h"
#include "core/base/TMutex.h"
#include "core/base/TMutexLock.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace HV50
{

namespace
{

std::atomic<TAssetManager*> gInstance{nullptr};

// Guards the name map of every manager; lives until process exit.
TMutex& AssetMapMutex()
{
    static TMutex mutex;
    return mutex;
}

bool EndsWith(const TString& text, char last)
{
    const int length = text.ByteLength();
    return length > 0 && text.c_str()[length - 1] == last;
}

// Splits "path<selector?options" into its three parts; the markers stay with their parts.
void SplitAssetName(const TString& name, TString& path, TString& selector, TString& options)
{
    // "a/b.q3d<part?x" splits into path "a/b.q3d", selector "<part" and options "?x". The search
    // for "<" ends at the "?", so a "<" inside the options stays there.
    const char* text = name.c_str();
    const char* question = std::strchr(text, '?');
    const int pathEnd = question ? static_cast<int>(question - text) : name.ByteLength();
    options = question ? TString(question) : TString();
    const char* angle = static_cast<const char*>(std::memchr(text, '<', static_cast<size_t>(pathEnd)));
    const int selectorStart = angle ? static_cast<int>(angle - text) : pathEnd;
    path = TString(text, selectorStart);
    selector = TString(text + selectorStart, pathEnd - selectorStart);
}

std::shared_ptr<TAsset> SelectPart(const std::shared_ptr<TAsset>& asset, const TString& selector)
{
    // Only the container kind has parts, and it enters the part finder with its own finder.
    const TAssetPartFinder findPart = GetAssetPartFinder();
    if (selector.IsEmpty() || !findPart)
        return asset;
    return findPart(asset, selector);
}

} // namespace

TAssetManager* GetAssetManager()
{
    return gInstance.load();
}

TAssetManager::TAssetManager()
{
    // Builds the mutex before this constructor ends, so that it outlives a manager with static
    // storage, whose destructor still locks it.
    AssetMapMutex();
    gInstance.store(this);
}

TAssetManager::~TAssetManager()
{
    // The order matters: the loader is joined while GetAssetManager can still return this manager,
    // because a load that is just ending may ask for it.
    UnloadAll();
    m_loader.reset();
    // Clears the pointer only if it still names this manager; a newer one stays. The exchange
    // writes to its first argument on failure, hence the local copy.
    TAssetManager* self = this;
    gInstance.compare_exchange_strong(self, nullptr);
}

TLoader& TAssetManager::Loader()
{
    // Requests may come from several threads at once; without this lock two of them could each
    // create a loader.
    std::lock_guard<std::mutex> creation(m_loaderCreation);
    if (!m_loader)
        m_loader = std::make_unique<TLoader>();
    return *m_loader;
}

void TAssetManager::UnloadAll()
{
    TMutexLock lock(AssetMapMutex());
    for (auto entry = m_assets.begin(); entry != m_assets.end();)
    {
        // The strong reference keeps the asset alive through its Unload even if the last outside
        // owner lets go meanwhile.
        if (const std::shared_ptr<TAsset> asset = entry->second.lock())
        {
            asset->Unload();
            ++entry;
        }
        else
            entry = m_assets.erase(entry);
    }
}

void TAssetManager::ReloadAll()
{
    // Reload may register assets, so the loop runs over a copy that such changes cannot disturb.
    // The copy is weak and keeps nothing alive. An asset with three names is in it three times and
    // gets three Reload calls.
    std::vector<std::weak_ptr<TAsset>> assets;
    {
        TMutexLock lock(AssetMapMutex());
        assets.reserve(m_assets.size());
        for (const auto& entry : m_assets)
            assets.push_back(entry.second);
    }
    for (const std::weak_ptr<TAsset>& weak : assets)
    {
        if (const std::shared_ptr<TAsset> asset = weak.lock())
            asset->Reload();
    }
}

void TAssetManager::QueueLoad(const std::shared_ptr<TAsset>& asset, bool wait)
{
    Loader().Request(asset, wait);
}

void TAssetManager::ReleaseOnMainThread(const std::shared_ptr<TAsset>& asset)
{
    if (asset)
        Loader().PushFinished(asset);
}

std::shared_ptr<TAsset> TAssetManager::FindAsset(const TString& name) const
{
    TMutexLock lock(AssetMapMutex());
    const auto entry = m_assets.find(name);
    return entry == m_assets.end() ? nullptr : entry->second.lock();
}

void TAssetManager::AddAsset(const TString& name, const std::shared_ptr<TAsset>& asset, bool alias)
{
    TMutexLock lock(AssetMapMutex());
    m_assets[name] = asset;
    if (!alias)
        return;
    // "a/b.png?x" is entered as itself, as "a/b.png" and as "a/b". A later asset takes over an
    // alias it shares: adding "a/b.ogg" afterwards moves "a/b" to the sound.
    const TString withoutOptions = StripAssetOptions(name);
    m_assets[withoutOptions] = asset;
    // "a/b.x[2]" names one element of a file; its last "." part is not an extension.
    if (!EndsWith(withoutOptions, ']'))
        m_assets[StripAssetExtension(withoutOptions)] = asset;
}

void TAssetManager::RemoveAsset(const TString& name)
{
    TMutexLock lock(AssetMapMutex());
    m_assets.erase(name);
}

std::shared_ptr<TAsset> TAssetManager::LoadAsset(const TString& name, bool wait, bool quiet)
{
    TString path;
    TString selector;
    TString options;
    SplitAssetName(name, path, selector, options);

    if (const std::shared_ptr<TAsset> found = FindAsset(name))
    {
        // The asset may still be queued from an earlier call that did not wait. One in the
        // LoadFailed state is returned as it is, without another attempt.
        if (wait && found->GetLoadState() == TAsset::NotLoaded)
            found->LoadAndWait();
        return SelectPart(found, selector);
    }

    const TString fileName = FindAssetFile(path);
    if (fileName.IsEmpty())
    {
        if (!quiet)
            Log(TString("TAssetManager::LoadAsset: Failed to find assetName %s with any standard extension "
                        "(jpg/jp2/png/anm/xml/ogg/mod/q3d/dae)") %
                name);
        return nullptr;
    }

    // The kind comes from the file that was found, since the requested name may have no extension.
    const TAssetKind kind = AssetKindOfExtension(AssetExtension(fileName));
    if (kind == TAssetKind::None)
        return nullptr;
    const TAssetFinder finder = GetAssetFinder(kind);
    if (!finder)
    {
        Log(TString("TAssetManager::LoadAsset: No asset kind is there to load %s") % fileName);
        return nullptr;
    }
    // The finder gets the options but not the selector: "a/b<part?x" found as "a/b.q3d" becomes
    // "a/b.q3d?x".
    const std::shared_ptr<TAsset> asset = finder(fileName + options);
    if (!asset)
        return nullptr;
    if (wait && asset->GetLoadState() == TAsset::NotLoaded)
        asset->LoadAndWait();
    // Registers the whole asset, not the selected part, even under a name with a selector; that is
    // why a later hit goes through SelectPart again.
    AddAsset(name, asset, true);
    return SelectPart(asset, selector);
}

void TAssetManager::ServiceLoader()
{
    Loader().ReleaseFinished();
}

} // namespace HV50
