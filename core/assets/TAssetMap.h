#pragma once

#include "core/assets/AssetNames.h"
#include "core/base/TString.h"

#include <map>
#include <memory>

namespace HV50
{

class TAsset;
class TSound;

// A small name-to-asset table that game code keeps to hold a fixed set of assets loaded and to
// fetch them by short names. It holds strong references: an asset stays as long as the map.
// Every name is normalised first: each "\" becomes "/".
class TAssetMap
{
public:
    TAssetMap() = default;
    virtual ~TAssetMap() = default;

    // Stores the asset under the name, replacing an earlier one. Without an asset, loads the
    // name through the asset manager (not waiting) and stores the result; when there is none,
    // logs "TAssetMap::AddAsset: Error loading <name>" unless quiet.
    void AddAsset(const TString& name, const std::shared_ptr<TAsset>& asset = nullptr, bool quiet = false);
    // AddAsset of each name of a list ended by a null pointer.
    void AddAssets(const char* const* names);

    // The sound stored under the name; null without a log line when the entry holds another
    // kind, null with "Sound asset not found: <name>" when there is no entry.
    std::shared_ptr<TSound> GetSound(const TString& name) const;

private:
    std::map<TString, std::shared_ptr<TAsset>, TAssetNameOrder> m_assets;
};

} // namespace HV50
