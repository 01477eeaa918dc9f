#include "tools/demogen/StormShapes.h"

#include <algorithm>
#include <cmath>

namespace HV50
{

namespace
{

constexpr std::uint32_t kOpaque = 0xff000000;

std::uint32_t WithAlpha(std::uint32_t colour, std::uint32_t alpha)
{
    return (colour & 0x00ffffff) | (alpha << 24);
}

// From a at 0 to b at 1, channel by channel, opaque.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, float t)
{
    std::uint32_t out = kOpaque;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const float from = static_cast<float>((a >> shift) & 0xffu);
        const float to = static_cast<float>((b >> shift) & 0xffu);
        out |= static_cast<std::uint32_t>(std::lround(from + (to - from) * t)) << shift;
    }
    return out;
}

// Whether a rain streak passes (x, y): one every few pixels along the slant (two across for one
// down), its length and place varied by a fixed hash so the rain does not repeat visibly.
bool RainAt(int x, int y)
{
    constexpr int kSpacing = 23;
    const int across = x + y / 2;
    const int lane = across / kSpacing;
    const unsigned hash = static_cast<unsigned>(lane) * 2654435761u;
    const int period = 90 + static_cast<int>(hash % 70);
    const int offset = static_cast<int>((hash >> 8) % static_cast<unsigned>(period));
    return across % kSpacing == 0 && (y + offset) % period < period / 3;
}

// The round window's glass: the storm sky darkening upwards, the rain on it, the bars across the
// middle left out for the window's own to show.
void StormPane(int width, int height, std::uint32_t fill, std::uint32_t edge, std::vector<std::uint32_t>& pixels)
{
    const float radius = 0.5f * static_cast<float>(std::min(width, height));
    const float bar = radius * 0.075f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float dx = static_cast<float>(x) + 0.5f - 0.5f * static_cast<float>(width);
            const float dy = static_cast<float>(y) + 0.5f - 0.5f * static_cast<float>(height);
            if (std::hypot(dx, dy) >= radius || std::fabs(dx) < bar || std::fabs(dy) < bar)
                continue;
            const float low = 0.5f + 0.5f * dy / radius;
            const std::uint32_t sky = kOpaque | (fill & 0x00ffffff);
            const std::uint32_t lit = kOpaque | (edge & 0x00ffffff);
            pixels[static_cast<std::size_t>(y) * width + x] =
                RainAt(x * 3, y * 3) ? Blend(sky, lit, 0.6f) : Blend(sky, lit, 0.25f * low);
        }
}

// Inside depth of the moth's body and wings in the unit square; negative outside.
float Moth(float u, float v, bool& spot)
{
    const float du = std::abs(u - 0.5f);
    const float body = 0.06f - std::hypot(du * 1.0f, (v - 0.52f) * 0.25f);
    // Each wing: an oval tilted away from the body, the upper pair larger.
    const float upper = 1.0f - std::hypot((du - 0.24f) / 0.24f, (v - 0.38f) / 0.3f);
    const float lower = 1.0f - std::hypot((du - 0.18f) / 0.16f, (v - 0.72f) / 0.2f);
    spot = std::hypot(du - 0.26f, v - 0.36f) < 0.07f;
    return std::max({body * 8.0f, upper * 0.25f, lower * 0.2f});
}

float Doorway(float u, float v)
{
    // A round arch over upright sides, the frame a tenth of the width.
    const float du = std::abs(u - 0.5f);
    if (v < 0.3f)
        return 0.5f - std::hypot(du, (v - 0.3f) * 1.66f);
    return std::min(0.5f - du, 1.0f - v);
}

} // namespace

bool DrawStormShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                    std::vector<std::uint32_t>& pixels)
{
    if (shape != "storm" && shape != "stormpane" && shape != "moth" && shape != "doorway")
        return false;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    if (shape == "storm")
    {
        std::fill(pixels.begin(), pixels.end(), WithAlpha(fill, 46));
        return true;
    }
    if (shape == "stormpane")
    {
        StormPane(width, height, fill, edge, pixels);
        return true;
    }
    const float band = 2.0f / static_cast<float>(std::max(1, std::min(width, height)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
            if (shape == "moth")
            {
                bool spot = false;
                const float depth = Moth(u, v, spot);
                if (depth >= 0.0f)
                    pixel = depth < band || spot ? edge : fill;
            }
            else
            {
                const float depth = Doorway(u, v);
                if (depth >= 0.0f)
                    pixel = depth < 0.1f ? edge : (kOpaque | (fill & 0x00ffffff));
            }
        }
    return true;
}

} // namespace HV50
