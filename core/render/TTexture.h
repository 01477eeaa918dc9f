#pragma once

#include "core/assets/TAsset.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class D3DBaseTexture;

// A drawable picture asset. The kinds: surface textures (pixels in device storage), the null
// texture (an empty placeholder), proxy textures (a rectangle of another texture) and animated
// textures.
class TTexture : public TAsset
{
public:
    static const void* ClassId();

    const char* GetClassName() const override { return "TTexture"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }

    // The texture whose pixels a proxy shows; null for every other kind.
    virtual std::shared_ptr<TTexture> GetSource() const { return nullptr; }
    // The device texture holding the pixels of a surface texture; null for kinds without device
    // storage and before the storage exists.
    virtual D3DBaseTexture* GetD3DTexture() const { return nullptr; }
    // A texture in scratch memory that the device cannot draw.
    virtual bool IsSlow() const { return false; }
    // The part of the device storage the image covers (fractions of the storage size) and
    // whether it is stored turned; false when the image covers all of its storage.
    virtual bool GetUvRect(float& /*uOrigin*/, float& /*vOrigin*/, float& /*uExtent*/, float& /*vExtent*/,
                           bool& /*rotated*/) const
    {
        return false;
    }
    // The size of the device storage, which may be larger than the image; (0, 0) without any.
    virtual void GetStorageSize(std::uint32_t& width, std::uint32_t& height) const
    {
        width = 0;
        height = 0;
    }

protected:
    TTexture() = default;
};

} // namespace HV50
