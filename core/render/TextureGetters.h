#pragma once

#include "core/base/TString.h"

#include <cstdint>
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

// FindTexture under the name that other areas use for it.
std::shared_ptr<TTexture> GetTextureAsset(const TString& name);

// TSurfaceTexture::FindOrLoadMasked of image and mask, not waited for.
std::shared_ptr<TTexture> GetMaskedTexture(const TString& image, const TString& mask);

// TSurfaceTexture::CreateBlank of the size, alpha and kind (TSurfaceTexture::Kind), registered
// under its anonymous name and cleared; null when the storage cannot be made.
std::shared_ptr<TTexture> CreateBlankTexture(std::uint32_t width, std::uint32_t height, bool alpha,
                                             std::int32_t kind);

} // namespace HV50
