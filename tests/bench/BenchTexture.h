#pragma once

// A picture in device storage, its texels (0xAARRGGBB) given by a function of x and y: what the
// benchmarks that draw through the renderer draw with.

#include "compat/D3DDevice.h"
#include "compat/D3DTexture.h"
#include "core/render/TTexture.h"

#include <cstdint>

namespace HV50
{

class BenchTexture final : public TTexture
{
public:
    template <class Texel> BenchTexture(D3DDevice& device, int width, int height, Texel&& texel)
    {
        SetLoadState(Loaded);
        if (device.CreateTexture(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 1, 0,
                                 D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture) != D3D_OK)
            return;
        D3DLockedRect locked{};
        if (m_texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
            return;
        for (int y = 0; y < height; ++y)
        {
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < width; ++x)
                row[x] = texel(x, y);
        }
        m_texture->UnlockRect(0);
    }
    ~BenchTexture() override
    {
        if (m_texture != nullptr)
            m_texture->Release();
    }
    BenchTexture(const BenchTexture&) = delete;
    BenchTexture& operator=(const BenchTexture&) = delete;
    D3DBaseTexture* GetD3DTexture() const override { return m_texture; }

private:
    D3DTexture* m_texture = nullptr;
};

} // namespace HV50
