/*
 * Each call is passed to the base texture with face 0, the one face a 2D texture has, so locking
 * rules and level descriptions come from there.
 */
#include "compat/D3DTexture.h"

#include "compat/D3DSurface.h"

#include <utility>

namespace HV50
{

D3DTexture::D3DTexture(const Description& description, std::shared_ptr<D3DReleaseQueue> releaseQueue)
    : D3DBaseTexture(description, std::move(releaseQueue))
{
}

D3DResult D3DTexture::LockRect(uint32_t level, D3DLockedRect* locked, const D3DRect* rect, uint32_t flags)
{
    return LockLevel(0, level, locked, rect, flags);
}

D3DResult D3DTexture::UnlockRect(uint32_t level)
{
    return UnlockLevel(0, level);
}

D3DResult D3DTexture::GetLevelDesc(uint32_t level, D3DSurfaceDesc* desc) const
{
    return DescribeLevel(level, desc);
}

D3DResult D3DTexture::GetSurfaceLevel(uint32_t level, D3DSurface** surface)
{
    // The level is checked here because CreateTextureLevel reports no failure. Each call makes a
    // separate surface.
    if (surface == nullptr || level >= GetLevelCount())
        return D3DERR_INVALIDCALL;
    *surface = D3DSurface::CreateTextureLevel(this, 0, level);
    return D3D_OK;
}

} // namespace HV50
