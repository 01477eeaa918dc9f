/*
 * Surfaces of four kinds are built by the static factories, each filling in a description and just
 * the state its kind needs. A texture level holds no pixels: it keeps a reference on its texture
 * and forwards locks there. A plain surface owns a packed pixel block and tracks a single lock
 * itself, so LockRect and UnlockRect must alternate. Depth and back buffers carry a description
 * alone and refuse locks.
 */
#include "compat/D3DSurface.h"

#include "compat/D3DBaseTexture.h"

namespace HV50
{

D3DSurface::D3DSurface(Kind kind, const D3DSurfaceDesc& desc) : kind_(kind), desc_(desc) {}

D3DSurface::~D3DSurface()
{
    // Only texture levels set this; the release pairs with the AddRef in CreateTextureLevel.
    if (texture_ != nullptr)
        texture_->Release();
}

D3DSurface* D3DSurface::CreateTextureLevel(D3DBaseTexture* texture, uint32_t face, uint32_t level)
{
    D3DSurfaceDesc desc{};
    texture->DescribeLevel(level, &desc);
    auto* surface = new D3DSurface(Kind::TextureLevel, desc);
    // The reference keeps the texture alive while the surface exists, since later locks go through
    // this pointer.
    texture->AddRef();
    surface->texture_ = texture;
    surface->face_ = face;
    surface->level_ = level;
    return surface;
}

D3DSurface* D3DSurface::CreatePlain(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t pool)
{
    auto* surface = new D3DSurface(Kind::Plain, {format, D3DRTYPE_SURFACE, 0, pool, width, height});
    // Rows have no padding: 5 pixels of D3DFMT_R8G8B8 give a pitch of 15. A format of unknown size
    // gives 0 and so an empty block.
    surface->pitch_ = width * D3DFormatBytesPerPixel(format);
    surface->pixels_ = ZeroedBytes(static_cast<size_t>(surface->pitch_) * height);
    return surface;
}

D3DSurface* D3DSurface::CreateDepthStencil(uint32_t width, uint32_t height, D3DFORMAT format)
{
    return new D3DSurface(Kind::DepthStencil,
                          {format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, width, height});
}

D3DSurface* D3DSurface::CreateBackBuffer(uint32_t width, uint32_t height)
{
    return new D3DSurface(Kind::BackBuffer, {D3DFMT_X8R8G8B8, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET,
                                             D3DPOOL_DEFAULT, width, height});
}

D3DResult D3DSurface::LockRect(D3DLockedRect* locked, const D3DRect* rect, uint32_t flags)
{
    if (kind_ == Kind::TextureLevel)
        return texture_->LockLevel(face_, level_, locked, rect, flags);
    if (kind_ != Kind::Plain || locked == nullptr || locked_)
        return D3DERR_INVALIDCALL;
    const D3DRect area = rect != nullptr ? *rect
                                         : D3DRect{0, 0, static_cast<int32_t>(desc_.Width),
                                                   static_cast<int32_t>(desc_.Height)};
    // Right and bottom are exclusive, so the full size passes, and so does an empty rectangle.
    if (area.left < 0 || area.top < 0 || area.left > area.right || area.top > area.bottom ||
        area.right > static_cast<int32_t>(desc_.Width) || area.bottom > static_cast<int32_t>(desc_.Height))
        return D3DERR_INVALIDCALL;
    locked_ = true;
    locked->Pitch = static_cast<int32_t>(pitch_);
    // With a 64-pixel-wide 4-byte format the pitch is 256, so left 10, top 2 starts at 2 * 256 +
    // 10 * 4 = 552.
    locked->pBits = pixels_.data() + static_cast<size_t>(area.top) * pitch_ +
                    static_cast<size_t>(area.left) * D3DFormatBytesPerPixel(desc_.Format);
    return D3D_OK;
}

D3DResult D3DSurface::UnlockRect()
{
    if (kind_ == Kind::TextureLevel)
        return texture_->UnlockLevel(face_, level_);
    if (kind_ != Kind::Plain || !locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    return D3D_OK;
}

D3DResult D3DSurface::GetDesc(D3DSurfaceDesc* desc) const
{
    if (desc == nullptr)
        return D3DERR_INVALIDCALL;
    *desc = desc_;
    return D3D_OK;
}

D3DResult HandOutDepthStencil(D3DSurface* depthStencil, D3DSurface** surface)
{
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    // On this path the caller's pointer is left unwritten.
    if (depthStencil == nullptr)
        return D3DERR_NOTFOUND;
    depthStencil->AddRef();
    *surface = depthStencil;
    return D3D_OK;
}

} // namespace HV50
