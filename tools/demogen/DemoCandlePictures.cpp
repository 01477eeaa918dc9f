#include "tools/demogen/DemoCandlePictures.h"

#include <cmath>

namespace HV50
{
namespace
{

constexpr int kFrames = 5;
constexpr std::uint32_t kWax = 0xffe8dcc0;
constexpr std::uint32_t kWick = 0xff302010;
constexpr std::uint32_t kFlameEdge = 0xffff9020;
constexpr std::uint32_t kFlameCore = 0xfffff0a0;

// The flame's size in each frame, a share of the frame's height; 0 leaves only the ember.
constexpr float kFlameSizes[kFrames] = {0.22f, 0.32f, 0.42f, 0.0f, 0.16f};

void DrawFrame(std::vector<std::uint32_t>& pixels, int width, int side, int frame)
{
    const float flame = kFlameSizes[frame];
    const float centre = side * 0.5f;
    // The candle stands on the frame's foot; its top is the wick's root.
    const float top = side * 0.62f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const float u = x + 0.5f - centre;
            const float v = y + 0.5f;
            std::uint32_t colour = 0;
            if (v > top && std::fabs(u) < side * 0.16f)
                colour = kWax;
            else if (v > top - side * 0.1f && v <= top && std::fabs(u) < 0.75f)
                colour = flame > 0.0f ? kWick : kFlameEdge;
            else if (flame > 0.0f)
            {
                // A drop of flame over the wick, pointed at the top.
                const float base = top - side * 0.08f;
                const float rise = (base - v) / (side * flame);
                const float half = side * flame * 0.32f * std::sqrt(std::fmax(0.0f, rise)) * (1.0f - rise);
                if (rise >= 0.0f && rise <= 1.0f && std::fabs(u) <= half + 0.25f)
                    colour = std::fabs(u) < half * 0.5f && rise < 0.6f ? kFlameCore : kFlameEdge;
            }
            pixels[static_cast<std::size_t>(y) * width + frame * side + x] = colour;
        }
}

} // namespace

std::vector<std::uint32_t> DrawCandlePicture(const std::string& kind, int width, int height)
{
    if (kind != "candle" || width != height * kFrames)
        return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    for (int frame = 0; frame < kFrames; ++frame)
        DrawFrame(pixels, width, height, frame);
    return pixels;
}

} // namespace HV50
