#include "tools/demogen/DemoHintPictures.h"

#include "tools/demogen/DemoShapes.h"

#include <algorithm>
#include <cmath>

namespace HV50
{
namespace
{

constexpr std::uint32_t kOpaque = 0xff000000;

// The lamp in a unit square (u right, v down): flame, round body with a spout, and a foot.
enum class LampPart
{
    None,
    Flame,
    Body,
    Rim,
};

LampPart LampAt(float u, float v)
{
    const float flame = std::hypot((u - 0.5f) / 0.09f, (v - 0.2f) / 0.16f);
    if (flame < 1.0f)
        return LampPart::Flame;
    const float body = std::hypot((u - 0.47f) / 0.3f, (v - 0.58f) / 0.2f);
    const bool spout = v > 0.5f && v < 0.6f && u > 0.6f && u < 0.95f - (0.6f - v) * 0.5f;
    const bool wick = std::fabs(u - 0.5f) < 0.05f && v > 0.34f && v < 0.42f;
    const bool foot = v > 0.76f && v < 0.86f && std::fabs(u - 0.47f) < 0.2f;
    if (body < 0.9f || spout || wick || foot)
        return LampPart::Body;
    if (body < 1.0f)
        return LampPart::Rim;
    return LampPart::None;
}

std::vector<std::uint32_t> Lamp(int width, int height, std::uint32_t body, std::uint32_t flame)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    const std::uint32_t rim = kOpaque | ((body & 0xfefefe) >> 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const LampPart part = LampAt((x + 0.5f) / width, (y + 0.5f) / height);
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
            pixel = part == LampPart::Flame ? flame : part == LampPart::Body ? body : part == LampPart::Rim ? rim : 0;
        }
    return pixels;
}

// A round glow: the colour at full alpha over most of the picture, fading out towards its rim so
// that no edge or corner shows. The game draws it behind the lamp, which stands in its middle.
std::vector<std::uint32_t> Veil(int width, int height, std::uint32_t colour)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    const float alpha = static_cast<float>(colour >> 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float r = std::hypot((x + 0.5f) / width - 0.5f, (y + 0.5f) / height - 0.5f);
            const float fade = std::clamp((0.5f - r) / 0.06f, 0.0f, 1.0f);
            pixels[static_cast<std::size_t>(y) * width + x] =
                (colour & 0xffffff) | static_cast<std::uint32_t>(alpha * fade) << 24;
        }
    return pixels;
}

} // namespace

std::vector<std::uint32_t> DrawHintPicture(const std::string& kind, int width, int height, std::istream& words)
{
    std::string first, second;
    std::uint32_t colour = 0, other = 0;
    if (kind == "lamp" && words >> first >> second && ParseDemoColour(first, colour) && ParseDemoColour(second, other))
        return Lamp(width, height, colour, other);
    if (kind == "veil" && words >> first >> second && ParseDemoColour(first, colour) && second.size() == 2 &&
        second.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
    {
        const std::uint32_t alpha = static_cast<std::uint32_t>(std::stoul(second, nullptr, 16)) << 24;
        return Veil(width, height, (colour & 0xffffff) | alpha);
    }
    return {};
}

} // namespace HV50
