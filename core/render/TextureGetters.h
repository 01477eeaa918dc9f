#pragma once

#include "core/base/TString.h"

#include <memory>

// Texture getters over the asset manager. Declared here for the asset manager; the texture kind
// defines them and enters GetTexture as the manager's finder for "jpg", "png", "jp2" and "pvr"
// (SetAssetFinder, core/assets/AssetKinds.h).

namespace HV50
{

class TAsset;
class TTexture;

// The registered live asset of the name when it is a texture, else null; never loads.
std::shared_ptr<TTexture> FindTexture(const TString& name);

// FindTexture, else TSurfaceTexture::FindOrLoad of the name (queued, not waited for).
std::shared_ptr<TTexture> GetTexture(const TString& name);

// The asset as a texture when it is one; null otherwise and for null.
std::shared_ptr<TTexture> CastToTexture(const std::shared_ptr<TAsset>& asset);

} // namespace HV50
