#pragma once

// A 2D texture of a drawing device (see D3DBaseTexture for where its pixels live).

#include "compat/D3DBaseTexture.h"

namespace HV50
{

class D3DSurface;

class D3DTexture final : public D3DBaseTexture
{
public:
    D3DTexture(const Description& description, std::shared_ptr<D3DReleaseQueue> releaseQueue);

    D3DResult LockRect(uint32_t level, D3DLockedRect* locked, const D3DRect* rect, uint32_t flags);
    D3DResult UnlockRect(uint32_t level);
    D3DResult GetLevelDesc(uint32_t level, D3DSurfaceDesc* desc) const;
    D3DResult GetSurfaceLevel(uint32_t level, D3DSurface** surface);
};

} // namespace HV50
