#pragma once

#include "core/assets/TAsset.h"
#include "core/base/TRect.h"
#include "core/base/TString.h"
#include "core/base/TVec2.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class D3DBaseTexture;
struct TDrawSpec;

// A drawable picture asset. The kinds: surface textures (pixels in device storage), the null
// texture (an empty placeholder), proxy textures (a rectangle of another texture) and animated
// textures.
//
// Texture names: a file path with or without its extension (".pvr", ".jpg", ".png", ".jp2"),
// optionally followed by "?" and options. An option counts when its word occurs anywhere in the
// option text (case-sensitive), so "noalpha" also contains "alpha".
//
// The base answers as an empty texture: nothing to draw, lock, copy or save.
class TTexture : public TAsset
{
public:
    enum LockMode : std::int32_t
    {
        LockReadWrite = 0,
        LockReadOnly = 1,
        LockWriteOnly = 2,
    };

    static const void* ClassId();

    const char* GetClassName() const override { return "TTexture"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }

    // Draws one quad through the renderer's default 2D effect, inside a 2D block only.
    virtual void Draw(const TDrawSpec& /*spec*/) {}
    // Draws centred at (x, y), scaled and turned by `angle` radians, with the draw flags of
    // TDrawSpec. Nothing outside a 2D block. The setting "fixdrawsprite" forces alpha blending.
    virtual void DrawAt(float x, float y, float alpha, float scale, float angle, std::int32_t flags);
    // Copies a rectangle of the pixels (all of them without one) to (x, y) of the destination.
    virtual void CopyTo(std::int32_t /*x*/, std::int32_t /*y*/, const TRect* /*rect*/,
                        const std::shared_ptr<TTexture>& /*destination*/)
    {
    }
    // Maps the pixels: 32-bit BGRA (0xAARRGGBB words), `pitch` counting pixels. True on success;
    // each successful Lock needs its Unlock.
    virtual bool Lock(std::uint32_t*& /*pixels*/, std::int32_t& /*pitch*/, std::int32_t /*mode*/)
    {
        return false;
    }
    // A read-only Lock where only rows [firstRow, firstRow + rowCount) are read: a render target
    // reads back just those rows from the device, and the other rows hold anything.
    virtual bool LockRows(std::uint32_t*& pixels, std::int32_t& pitch, std::uint32_t /*firstRow*/,
                          std::uint32_t /*rowCount*/)
    {
        return Lock(pixels, pitch, LockReadOnly);
    }
    virtual void Unlock() {}
    virtual bool IsLocked() const { return false; }
    // The image size in pixels. The queries below that need the image load a surface texture
    // first when it is not loaded yet.
    virtual std::uint32_t GetWidth() const { return 0; }
    virtual std::uint32_t GetHeight() const { return 0; }
    // The texture name with its options.
    virtual TString GetName() const { return TString(); }
    // A texture in scratch memory that the device cannot draw (option "slow").
    virtual bool IsSlow() const { return false; }
    virtual bool IsRenderTarget() const { return false; }
    // The device storage has an alpha channel.
    virtual bool HasAlpha() const { return false; }
    // Makes every pixel transparent black.
    virtual void Clear() {}
    // Writes the pixels to a ".jpg" (quality 0 to 1) or ".png" file.
    virtual bool Save(const TString& /*fileName*/, float /*quality*/) { return false; }
    // The quad of a spec: four corners (top-left, top-right, bottom-right, bottom-left of the
    // picture) after the draw spec's transform and, unless null, the texture coordinates of the top-left
    // and bottom-right as fractions of the image. Corner i shows (u of uv[a], v of uv[b]) with
    // (a, b) = (0, 0), (1, 0), (1, 1), (0, 1).
    virtual void GetQuad(const TDrawSpec& spec, TVec2 corners[4], TVec2 uv[2]) const;
    // Stored turned by 90 degrees (atlas entries).
    virtual bool IsRotated() const { return false; }
    // Must not be stored turned (option "norotate").
    virtual bool NoRotate() const { return false; }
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

    // For the back end: the texture whose pixels a proxy shows (null for every other kind), and
    // the device texture of a surface texture (null without device storage).
    virtual std::shared_ptr<TTexture> GetSource() const { return nullptr; }
    virtual D3DBaseTexture* GetD3DTexture() const { return nullptr; }

    // The file a texture name stands for, with the name's option tail; empty when none exists.
    // A name with an extension must name an existing file; one without gets the first of ".pvr",
    // ".jpg", ".png", ".jp2" that exists.
    static TString ResolveFileName(const TString& name);

    // Mirroring swaps corners in place for every quad from now on (setting "noflipcenter").
    static void EnableFixDrawSprite();
    static bool IsFixDrawSpriteEnabled();

protected:
    TTexture() = default;
};

} // namespace HV50
