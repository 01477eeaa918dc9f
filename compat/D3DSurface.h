#pragma once

// A surface of a drawing device: one level of a texture, a plain surface in memory, a depth
// surface, or the back buffer. Only texture levels and plain surfaces can be locked.

#include "compat/D3DResource.h"
#include "compat/D3DTypes.h"
#include "compat/ZeroedBytes.h"

#include <cstdint>

namespace HV50
{

class D3DBaseTexture;

class D3DSurface final : public D3DResource
{
public:
    enum class Kind
    {
        TextureLevel,
        Plain,
        DepthStencil,
        BackBuffer
    };

    // Each returns a new surface holding one reference.
    static D3DSurface* CreateTextureLevel(D3DBaseTexture* texture, uint32_t face, uint32_t level);
    static D3DSurface* CreatePlain(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t pool);
    static D3DSurface* CreateDepthStencil(uint32_t width, uint32_t height, D3DFORMAT format);
    static D3DSurface* CreateBackBuffer(uint32_t width, uint32_t height);

    D3DResult LockRect(D3DLockedRect* locked, const D3DRect* rect, uint32_t flags);
    D3DResult UnlockRect();
    D3DResult GetDesc(D3DSurfaceDesc* desc) const;

    Kind GetKind() const { return kind_; }
    uint32_t GetWidth() const { return desc_.Width; }
    uint32_t GetHeight() const { return desc_.Height; }
    D3DFORMAT GetFormat() const { return desc_.Format; }
    // For a texture level: the texture (not an extra reference), face and level.
    D3DBaseTexture* GetTexture() const { return texture_; }
    uint32_t GetFace() const { return face_; }
    uint32_t GetLevel() const { return level_; }
    // For a plain surface: its rows, packed.
    uint8_t* GetPlainPixels() { return pixels_.data(); }
    uint32_t GetPlainPitch() const { return pitch_; }

private:
    D3DSurface(Kind kind, const D3DSurfaceDesc& desc);
    ~D3DSurface() override;

    Kind kind_;
    D3DSurfaceDesc desc_;
    D3DBaseTexture* texture_ = nullptr;
    uint32_t face_ = 0;
    uint32_t level_ = 0;
    ZeroedBytes pixels_;
    uint32_t pitch_ = 0;
    bool locked_ = false;
};

// A device's GetDepthStencilSurface: hands out the depth-stencil surface set on it, with a
// reference for the caller; D3DERR_NOTFOUND when none is set.
D3DResult HandOutDepthStencil(D3DSurface* depthStencil, D3DSurface** surface);

} // namespace HV50
