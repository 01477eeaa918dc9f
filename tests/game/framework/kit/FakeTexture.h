#pragma once

#include "game/framework/qlITexture.h"

#include <cstdint>
#include <vector>

namespace HV50
{

// A texture with a name, a size, pixels the game can lock and write, and an optional alpha mask
// (one byte per pixel, row by row) for hit tests; without a mask every pixel is opaque.
class FakeTexture : public qlITexture
{
public:
    FakeTexture(const TString& name, int width, int height);

    int GetHeight() override { return m_height; }
    int GetWidth() override { return m_width; }
    TString GetName() override { return m_name; }
    // Empty: there is no engine behind a fake.
    std::shared_ptr<TTexture>& GetEngineTexture() override { return m_engine; }
    void Unlock() override { locked = false; }
    bool Lock(qlCColour32KV** cursor, int* pitch) override;
    // Opaque unless the mask has a byte below 255.
    bool IsOpaque() override;

    // 255 without a mask, 0 outside the texture.
    int AlphaAt(int x, int y) const;

    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> mask;
    bool locked = false;

private:
    TString m_name;
    int m_width;
    int m_height;
    std::shared_ptr<TTexture> m_engine;
};

} // namespace HV50
