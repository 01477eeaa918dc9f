#pragma once

// A cube texture of a drawing device: six faces numbered as D3DCUBEMAP_FACE_*.

#include "compat/D3DBaseTexture.h"

namespace HV50
{

class D3DSurface;

class D3DCubeTexture final : public D3DBaseTexture
{
public:
    D3DCubeTexture(const Description& description, std::shared_ptr<D3DReleaseQueue> releaseQueue);

    D3DResult LockRect(uint32_t face, uint32_t level, D3DLockedRect* locked, const D3DRect* rect,
                       uint32_t flags);
    D3DResult UnlockRect(uint32_t face, uint32_t level);
    D3DResult GetLevelDesc(uint32_t level, D3DSurfaceDesc* desc) const;
    D3DResult GetCubeMapSurface(uint32_t face, uint32_t level, D3DSurface** surface);
};

} // namespace HV50
