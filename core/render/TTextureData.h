#pragma once

#include "core/base/TRect.h"
#include "core/base/TString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class D3DBaseTexture;
class TTexture;

// The pixel storage behind a surface texture: its file and mask names, image and storage sizes,
// flags and the device objects. The storage may be larger than the image (powers of two); the
// picture then sits at its top-left, and u scale and v scale give the covered fraction.
// Pixels passed in and out are BGRA, 4 bytes per pixel.
//
// Device work happens under the renderer's device lock; a cancelled load on the loader thread
// skips it (uploads report false).
class TTextureData
{
public:
    enum Flag : std::uint8_t
    {
        Scaled = 0x01, // the storage is larger than the image
        RenderTarget = 0x02,
        Alpha = 0x04,        // a storage format with alpha
        AutoAlpha = 0x08,    // loading decides alpha from the file
        Mipmap = 0x10,       // an automatically generated mipmap chain
        Slow = 0x20,         // scratch storage of any size, never drawn
        Dynamic = 0x40,      // device memory written with discarding locks
        RetainPixels = 0x80, // the picture is kept in memory for rebuilding
    };
    enum State : std::uint8_t
    {
        Locked = 0x2,
        NoRotate = 0x4, // must not be stored turned (option "norotate")
    };

    TTextureData() = default;
    virtual ~TTextureData() = default;
    TTextureData(const TTextureData&) = delete;
    TTextureData& operator=(const TTextureData&) = delete;

    // Device loss: the device objects go; Restore after the reset brings them back: a blank or
    // retained-pixel texture is re-created (cleared, then given its retained picture); one loaded
    // from a file is left for the file to be loaded again.
    virtual void ReleaseDeviceObjects() = 0;
    virtual void Restore() = 0;
    // Converts a width × height picture into the storage; false without storage.
    virtual bool Upload(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels) = 0;
    // Sizes the storage for a width × height image and creates it. True without creating anything
    // while the device is unusable (Restore creates it later).
    virtual bool Create(std::uint32_t width, std::uint32_t height, bool clear) = 0;
    // Copies a rectangle of the image (all of it without one) to (x, y) of the destination,
    // within both pictures.
    virtual void Blit(std::int32_t x, std::int32_t y, const TRect* rect,
                      const std::shared_ptr<TTexture>& destination) = 0;
    // Zeroes the image's pixels; not for render targets.
    virtual void Clear() = 0;
    // Maps the storage's pixels (pitch in pixels); mode as TTexture::LockMode.
    virtual bool Lock(std::uint32_t*& pixels, std::int32_t& pitch, std::int32_t mode) = 0;
    // A read-only Lock where only rows [firstRow, firstRow + rowCount) need to be read.
    virtual bool LockRows(std::uint32_t*& pixels, std::int32_t& pitch, std::uint32_t firstRow,
                          std::uint32_t rowCount) = 0;
    virtual void Unlock() = 0;
    // Asks the device to make the storage resident.
    virtual void PreLoad() {}
    // PowerVR pictures exist on no device of this system: logs and fails.
    virtual bool LoadPvr(const TString& file, const TString& maskFile);
    // The device texture, or null.
    virtual D3DBaseTexture* GetDeviceTexture() const { return nullptr; }

    // Loads a texture name (with its options) and an optional mask name: decodes the picture,
    // merges the mask's red channel into alpha, applies the size limit, creates the storage and
    // fills it. Succeeds without storage when the device is unusable.
    bool LoadFromFile(const TString& name, const TString& maskName);
    // The largest side a drawable texture may have.
    static constexpr std::uint32_t GetMaxTextureSize() { return 2048; }

    bool HasFlag(std::uint8_t flag) const { return (flags & flag) != 0; }
    void SetFlag(std::uint8_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    bool HasState(std::uint8_t bit) const { return (state & bit) != 0; }
    void SetState(std::uint8_t bit, bool on) { state = on ? (state | bit) : (state & ~bit); }

    TString name;     // texture name with its options; empty for blank textures
    TString maskName; // mask file name; empty without a mask
    std::uint32_t imageWidth = 0;
    std::uint32_t imageHeight = 0;
    std::int32_t storageWidth = 0;
    std::int32_t storageHeight = 0;
    std::vector<std::uint8_t> retainedPixels; // BGRA image, with RetainPixels
    float uOrigin = 0.0f;
    float vOrigin = 0.0f;
    float uScale = 1.0f;
    float vScale = 1.0f;
    std::uint8_t flags = 0;
    std::uint8_t state = 0;
};

} // namespace HV50
