/*
 * Holds assets by strong reference under names with forward slashes, so that one stored as "a\b"
 * is also found as "a/b". An add without an asset asks the asset manager for it.
 */
#include "core/assets/TAssetMap.h"

#include "core/assets/TAsset.h"
#include "core/assets/TAssetManager.h"
#include "core/base/Log.h"
#include "core/sound/TSound.h"

namespace HV50
{

namespace
{

TString NormalizeName(const TString& name)
{
    TString normalized = name;
    normalized.Replace("\\", "/", TStringFlags::All);
    return normalized;
}

} // namespace

void TAssetMap::AddAsset(const TString& name, const std::shared_ptr<TAsset>& asset, bool quiet)
{
    const TString key = NormalizeName(name);
    std::shared_ptr<TAsset> stored = asset;
    if (!stored)
    {
        // This does not wait, so the stored asset may still be unloaded when it is fetched.
        if (TAssetManager* manager = GetAssetManager())
            stored = manager->LoadAsset(key, false, false);
    }
    // A failed load leaves an earlier entry of that name in place.
    if (stored)
        m_assets[key] = std::move(stored);
    else if (!quiet)
        Log(TString("TAssetMap::AddAsset: Error loading %s") % key);
}

void TAssetMap::AddAssets(const char* const* names)
{
    for (; names && *names; ++names)
        AddAsset(*names);
}

std::shared_ptr<TSound> TAssetMap::GetSound(const TString& name) const
{
    const TString key = NormalizeName(name);
    const auto entry = m_assets.find(key);
    if (entry == m_assets.end())
    {
        Log(TString("Sound asset not found: %s") % key);
        return nullptr;
    }
    // This check is what makes the unchecked static cast below valid.
    if (!entry->second->IsKindOf(TSound::ClassId()))
        return nullptr;
    return std::static_pointer_cast<TSound>(entry->second);
}

} // namespace HV50
