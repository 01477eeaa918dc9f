/*
 * Gives the shared texture storage the face-and-level calls of a cube texture. Locking and
 * describing forward to D3DBaseTexture, which checks their arguments.
 */
#include "compat/D3DCubeTexture.h"

#include "compat/D3DSurface.h"

#include <utility>

namespace HV50
{

D3DCubeTexture::D3DCubeTexture(const Description& description, std::shared_ptr<D3DReleaseQueue> releaseQueue)
    : D3DBaseTexture(description, std::move(releaseQueue))
{
}

D3DResult D3DCubeTexture::LockRect(uint32_t face, uint32_t level, D3DLockedRect* locked, const D3DRect* rect,
                                   uint32_t flags)
{
    return LockLevel(face, level, locked, rect, flags);
}

D3DResult D3DCubeTexture::UnlockRect(uint32_t face, uint32_t level)
{
    return UnlockLevel(face, level);
}

D3DResult D3DCubeTexture::GetLevelDesc(uint32_t level, D3DSurfaceDesc* desc) const
{
    return DescribeLevel(level, desc);
}

D3DResult D3DCubeTexture::GetCubeMapSurface(uint32_t face, uint32_t level, D3DSurface** surface)
{
    // Checked here because the surface is built without asking the base class for the level. On
    // failure the caller's pointer is left as it was.
    if (surface == nullptr || face >= GetFaceCount() || level >= GetLevelCount())
        return D3DERR_INVALIDCALL;
    *surface = D3DSurface::CreateTextureLevel(this, face, level);
    return D3D_OK;
}

} // namespace HV50
