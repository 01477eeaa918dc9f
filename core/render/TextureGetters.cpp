/*
 * Looks textures up by name among the registered assets and passes what is not found, masked or
 * blank on to TSurfaceTexture. The lookup goes through CastToTexture, so an asset of another kind
 * under the same name counts as not found.
 */
#include "core/render/TextureGetters.h"

#include "core/assets/TAssetManager.h"
#include "core/render/TSurfaceTexture.h"

namespace HV50
{

std::shared_ptr<TTexture> CastToTexture(const std::shared_ptr<TAsset>& asset)
{
    if (asset == nullptr || !asset->IsKindOf(TTexture::ClassId()))
        return nullptr;
    return std::dynamic_pointer_cast<TTexture>(asset);
}

std::shared_ptr<TTexture> FindTexture(const TString& name)
{
    // Without an asset manager the lookup yields null, and GetTexture then goes on to FindOrLoad.
    const TAssetManager* manager = GetAssetManager();
    return manager != nullptr ? CastToTexture(manager->FindAsset(name)) : nullptr;
}

std::shared_ptr<TTexture> GetTextureAsset(const TString& name)
{
    return FindTexture(name);
}

std::shared_ptr<TTexture> GetTexture(const TString& name)
{
    if (std::shared_ptr<TTexture> found = FindTexture(name))
        return found;
    return TSurfaceTexture::FindOrLoad(name, false);
}

std::shared_ptr<TTexture> GetMaskedTexture(const TString& image, const TString& mask)
{
    return TSurfaceTexture::FindOrLoadMasked(image, mask, false);
}

std::shared_ptr<TTexture> CreateBlankTexture(std::uint32_t width, std::uint32_t height, bool alpha,
                                             std::int32_t kind)
{
    return TSurfaceTexture::CreateBlank(width, height, alpha, kind, false, true);
}

} // namespace HV50
