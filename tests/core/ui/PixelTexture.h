#pragma once

#include "core/render/TTexture.h"

#include <cstdint>
#include <vector>

namespace HV50
{

// A loaded picture whose pixels (0xAARRGGBB) the test sets and the code under test can lock.
class PixelTexture : public TTexture
{
public:
    PixelTexture(std::uint32_t width, std::uint32_t height, std::uint32_t fill = 0xff000000)
        : pixels(static_cast<std::size_t>(width) * height, fill), m_width(width), m_height(height)
    {
        SetLoadState(Loaded);
    }
    std::uint32_t GetWidth() const override { return m_width; }
    std::uint32_t GetHeight() const override { return m_height; }
    bool Lock(std::uint32_t*& out, std::int32_t& pitch, std::int32_t /*mode*/) override
    {
        out = pixels.data();
        pitch = static_cast<std::int32_t>(m_width);
        return true;
    }
    std::uint32_t& At(std::uint32_t x, std::uint32_t y) { return pixels[y * m_width + x]; }

    std::vector<std::uint32_t> pixels;

private:
    std::uint32_t m_width;
    std::uint32_t m_height;
};

} // namespace HV50
