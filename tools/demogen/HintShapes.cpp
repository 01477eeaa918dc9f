#include "tools/demogen/HintShapes.h"

#include <algorithm>
#include <cmath>

namespace HV50
{

namespace
{

// How far inside the figure a point of the unit square lies, in units of the square: negative
// outside. The edge colour takes the outer band of the figure.
using Inside = float (*)(float u, float v);

// The wings: from each tip a curve rises to the shoulder and falls into the body, the inner
// half thicker than the tip; the body is a short oval at the middle.
float Gull(float u, float v)
{
    const float side = std::abs(u - 0.5f) * 2.0f; // 0 at the body, 1 at a tip
    const float crest = 0.55f - 0.35f * std::sin(std::min(side, 1.0f) * 3.14159265f) + 0.15f * side;
    const float thickness = 0.24f * (1.0f - 0.7f * side);
    const float wing = side <= 0.98f ? thickness - std::abs(v - crest) : -1.0f;
    const float body = 0.12f - std::hypot((u - 0.5f) * 1.6f, (v - 0.6f) * 1.2f);
    return std::max(wing, body);
}

float Pointer(float u, float v)
{
    const float du = std::abs(u - 0.5f);
    // The shaft down to 55 %, then the head narrowing to its tip at the bottom.
    const float shaft = std::min(0.18f - du, std::min(v - 0.02f, 0.6f - v));
    const float head = v >= 0.5f ? std::min((0.98f - v) * 0.5f - du * 0.5f, v - 0.5f) : -1.0f;
    return std::max(shaft, head);
}

void Fill(Inside inside, int width, int height, std::uint32_t fill, std::uint32_t edge,
          std::vector<std::uint32_t>& pixels)
{
    // Two pixels of edge, measured across the smaller side.
    const float band = 2.0f / static_cast<float>(std::max(1, std::min(width, height)));
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float depth = inside((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                                       (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
            if (depth >= 0.0f)
                pixels[static_cast<std::size_t>(y) * width + x] = depth < band ? edge : fill;
        }
}

} // namespace

bool DrawHintShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                   std::vector<std::uint32_t>& pixels)
{
    const Inside inside = shape == "gull" ? Gull : shape == "pointer" ? Pointer : nullptr;
    if (!inside)
        return false;
    Fill(inside, width, height, fill, edge, pixels);
    return true;
}

} // namespace HV50
