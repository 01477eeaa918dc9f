#pragma once

#include "compat/D3DTypes.h"
#include "core/render/TTextureData.h"

#include <cstdint>
#include <vector>

namespace HV50
{

class D3DDevice;
class D3DSurface;
class D3DTexture;

// Texture storage on the drawing device. Textures live in a format chosen once per device
// (SelectFormats); sizes are rounded to what the device accepts; pixels are converted between
// BGRA and the storage format. A32-bit ARGB storage is locked in place, any other format through
// a conversion buffer. Render targets are read through a surface in system memory.
class TDxTextureData final : public TTextureData
{
public:
    // The channel layout of a storage format.
    struct FormatMasks
    {
        std::uint32_t red = 0;
        std::uint32_t green = 0;
        std::uint32_t blue = 0;
        std::uint32_t alpha = 0;
        std::uint32_t bits = 0; // 0: a format without a known layout
    };

    TDxTextureData() = default;
    ~TDxTextureData() override;

    void ReleaseDeviceObjects() override;
    void Restore() override;
    bool Upload(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels) override;
    bool Create(std::uint32_t width, std::uint32_t height, bool clear) override;
    void Blit(std::int32_t x, std::int32_t y, const TRect* rect,
              const std::shared_ptr<TTexture>& destination) override;
    void Clear() override;
    bool Lock(std::uint32_t*& pixels, std::int32_t& pitch, std::int32_t mode) override;
    bool LockRows(std::uint32_t*& pixels, std::int32_t& pitch, std::uint32_t firstRow,
                  std::uint32_t rowCount) override;
    void Unlock() override;
    void PreLoad() override;
    D3DBaseTexture* GetDeviceTexture() const override;

    // Chooses the alpha, render-target and opaque formats among those the device accepts for
    // textures; true when all three exist. The platform calls it whenever a device is created
    // or reset.
    static bool SelectFormats(D3DDevice& device, std::uint32_t adapter, std::uint32_t deviceType,
                              D3DFORMAT adapterFormat);
    static D3DFORMAT GetAlphaFormat();
    static D3DFORMAT GetRenderTargetFormat();
    static D3DFORMAT GetOpaqueFormat();

    // A device texture of the size, under the device lock; null (reported) on failure.
    static D3DTexture* CreateDeviceTexture(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                           bool mipmap, bool slow, bool dynamic, bool renderTarget);

    static FormatMasks GetFormatMasks(D3DFORMAT format);
    // Converts a width × height BGRA picture into storage of storageWidth × storageHeight rows
    // `pitch` bytes apart. Where the picture is smaller than the storage, its last column and row
    // are repeated once, so that filtering at its edges does not pick up foreign texels. Without
    // alpha the alpha field is set full. False, writing nothing, for a format without a layout.
    static bool ConvertPixels(D3DFORMAT format, void* storage, std::int32_t pitch, std::uint32_t storageWidth,
                              std::uint32_t storageHeight, const std::uint8_t* pixels, std::uint32_t width,
                              std::uint32_t height, bool alpha);
    // Reads width × height storage pixels into packed BGRA; alpha is 255 without `alpha`. False
    // (logged) for a format without a layout.
    static bool ExtractSurface(D3DFORMAT format, std::uint32_t width, std::uint32_t height, bool alpha,
                               std::uint8_t* out, const D3DLockedRect& locked);

private:
    bool UploadLocked(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels);
    // The first level's description for a lock; false when there is no texture to lock.
    bool BeginLock(D3DSurfaceDesc& desc);
    bool LockRenderTarget(const D3DSurfaceDesc& desc, std::uint32_t*& pixels, std::int32_t& pitch,
                          std::uint32_t firstRow, std::uint32_t rowCount);
    bool LockTexture(const D3DSurfaceDesc& desc, std::uint32_t*& pixels, std::int32_t& pitch,
                     std::int32_t mode);
    // Hands out the conversion buffer filled from the locked storage (left zero with `fill`
    // false).
    bool LockThroughBuffer(const D3DSurfaceDesc& desc, const D3DLockedRect& locked, bool fill,
                           std::uint32_t*& pixels, std::int32_t& pitch);

    D3DTexture* m_texture = nullptr;
    std::uint32_t m_levelCount = 0;
    std::vector<std::uint8_t> m_conversion; // BGRA copy while a lock in another format is open
    bool m_converting = false;
    bool m_readOnlyLock = false;
    D3DSurface* m_readBack = nullptr; // a render target's pixels in system memory
};

} // namespace HV50
