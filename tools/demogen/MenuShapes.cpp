#include "tools/demogen/MenuShapes.h"

#include "tools/demogen/UnitFigures.h"

#include <algorithm>
#include <cmath>

namespace HV50
{

namespace
{

using namespace figures;

constexpr std::uint32_t kOpaque = 0xff000000;

// A sparse, fixed scatter of stars.
bool Star(int x, int y)
{
    const std::uint32_t hash =
        (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u);
    return y > 2 && hash % 1499u == 0;
}

std::uint32_t Coast(int px, int py, int width, int height, std::uint32_t sky, std::uint32_t horizonColour)
{
    const float x = static_cast<float>(px) * 1024.0f / static_cast<float>(width);
    const float y = static_cast<float>(py) * 768.0f / static_cast<float>(height);
    constexpr float horizon = 560.0f;
    const float lampX = LighthouseLamp::x;
    const float lampY = LighthouseLamp::y;
    // The headland: a rounded hill on the left, dark against the sky and the sea.
    const float hill = 520.0f + 0.0009f * (x - 150.0f) * (x - 150.0f);
    if (y >= hill)
        return Mix(0xff10141c, 0xff1c2430, (y - hill) / 200.0f);
    // The tower: white and red bands narrowing upwards, the gallery and the lantern on top.
    const float towerHalf = 22.0f + (y - 360.0f) * 0.075f;
    if (y >= 360.0f && y < hill + 4.0f && std::fabs(x - lampX) < towerHalf)
    {
        const bool red = static_cast<int>((y - 360.0f) / 45.0f) % 2 == 1;
        const std::uint32_t paint = red ? 0xffa83228 : 0xffd8d4cc;
        return Mix(paint, 0xff101018, 0.35f + 0.4f * std::fabs(x - lampX) / towerHalf);
    }
    if (y >= 352.0f && y < 360.0f && std::fabs(x - lampX) < 34.0f)
        return 0xff2a2a30; // the gallery
    if (y >= 296.0f && y < 352.0f && std::fabs(x - lampX) < 20.0f)
    {
        const float glow = 1.0f - std::hypot(x - lampX, y - lampY) / 30.0f;
        return Mix(0xffe8a040, 0xfffff4d0, glow); // the lantern, alight
    }
    if (y >= 280.0f && y < 296.0f && std::fabs(x - lampX) < (y - 280.0f) * 1.5f)
        return 0xff2a2a30; // the roof
    std::uint32_t colour;
    if (y < horizon)
    {
        colour = Mix(sky, horizonColour, y / horizon);
        if (Star(px, py))
            colour = Mix(colour, 0xfff0f0ff, 0.8f);
    }
    else
    {
        colour = Mix(0xff141c30, 0xff080c16, (y - horizon) / (768.0f - horizon));
        // The moon's glitter on the water under the moon, and the swell.
        const float glitter = std::sin(x * 0.08f + y * 0.7f) * std::sin(y * 0.35f);
        if (std::fabs(x - 880.0f) < 20.0f + (y - horizon) * 0.4f && glitter > 0.6f)
            colour = Mix(colour, 0xffd8d0a8, 0.5f);
        else if (glitter > 0.92f)
            colour = Mix(colour, 0xff3a4a6a, 0.6f);
    }
    // The lamp's halo in the air around it.
    const float distance = std::hypot(x - lampX, y - lampY);
    if (distance < 90.0f)
        colour = Mix(colour, 0xfff8e0a0, 0.5f * (1.0f - distance / 90.0f) * (1.0f - distance / 90.0f));
    return colour;
}

} // namespace

bool DrawMenuShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                   std::vector<std::uint32_t>& pixels)
{
    if (shape == "nightcoast")
    {
        pixels.assign(static_cast<std::size_t>(width) * height, kOpaque);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] = Coast(x, y, width, height, fill, edge);
        return true;
    }
    if (shape != "beam")
        return false;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    const float middle = static_cast<float>(height) / 2.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // A wedge widening from the pivot, brightest on its axis, fading along its length.
            const float along = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float across =
                std::fabs(static_cast<float>(y) + 0.5f - middle) / (middle * (0.15f + 0.85f * along));
            if (across >= 1.0f)
                continue;
            const float alpha = (1.0f - across * across) * (1.0f - along) * 0.55f;
            pixels[static_cast<std::size_t>(y) * width + x] =
                (static_cast<std::uint32_t>(std::lround(alpha * 255.0f)) << 24) |
                (Mix(fill, edge, across) & 0x00ffffffu);
        }
    return true;
}

} // namespace HV50
