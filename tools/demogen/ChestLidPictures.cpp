#include "tools/demogen/ChestLidPictures.h"

#include "tools/demogen/DemoShapes.h"
#include "tools/demogen/PictureGameShapes.h"
#include "tools/demogen/UnitFigures.h"

#include <cmath>
#include <sstream>

namespace HV50
{
namespace
{

using figures::Mix;
using Pixels = std::vector<std::uint32_t>;

constexpr std::uint32_t kBlack = 0xff000000;

// The chest as demo/scenes/chest.scene lays it out, in screen pixels: its front, the seam between
// lid and body where the band runs, and the padlocks hanging on the band (left edge, number).
struct ChestFront
{
    static constexpr int left = 152, right = 872, top = 120, seam = 260, bandBottom = 284, bottom = 520;
    static constexpr int lockTop = 200, lockWidth = 80, lockHeight = 110;
    static constexpr std::uint32_t wood = 0xff7a5230, woodEdge = 0xff4a3018;
    static constexpr std::uint32_t band = 0xff5a5a60, bandEdge = 0xff3a3a40;
};
constexpr std::pair<int, int> kLocks[] = {{262, 2}, {472, 3}, {682, 1}};

// Where the top of an open padlock's frame comes as it hangs from its staple on the band: its
// shackle's crown through the staple's loop.
constexpr int kHangTop = ChestFront::seam + 6;

// Each lid frame covers the chest's width from above the lid's highest reach down to its foot.
constexpr int kFrameTop = 30;
constexpr int kFrameWidth = ChestFront::right - ChestFront::left;
constexpr int kFrameHeight = ChestFront::bottom - kFrameTop;

// The view from a little above: a point deeper in by z shows k z higher.
constexpr float kRise = 0.4f;
// How deep the chest is, and how tall the lid's front.
constexpr float kDepth = 100.0f;
constexpr float kLidHeight = static_cast<float>(ChestFront::seam - ChestFront::top);
// How far the lid has swung at the last frame: a little past upright, resting on its hinges.
constexpr float kOpenAngle = 1.815f;

// The screen row of a point of the lid, from its hinge at the back of the seam: `forward` towards
// the front, `up` above the seam, before the lid turns by the angle.
float LidRow(float forward, float up, float angle)
{
    const float depth = forward * std::cos(angle) - up * std::sin(angle);
    const float height = forward * std::sin(angle) + up * std::cos(angle);
    return static_cast<float>(ChestFront::seam) - height - kRise * (kDepth - depth);
}

// Where t (0..1) falls between a and b, a and b in either order; -1 outside.
float Between(float value, float a, float b)
{
    if (b == a || value < std::min(a, b) || value >= std::max(a, b))
        return -1.0f;
    return (value - a) / (b - a);
}

// The colour at screen (x, y) of the chest with its lid turned by the angle; 0 where the wall
// behind the chest shows.
std::uint32_t OpenChestAt(int x, int y, float angle)
{
    const float row = static_cast<float>(y) + 0.5f;
    const float across = static_cast<float>(x - ChestFront::left) / kFrameWidth;
    const bool side = x < ChestFront::left + 8 || x >= ChestFront::right - 8;
    // The lid's front, the hasps' plates low on it; darker as it turns away.
    const float front = Between(row, LidRow(kDepth, 0.0f, angle), LidRow(kDepth, kLidHeight, angle));
    if (front >= 0.0f)
    {
        const float light = 0.15f + 0.25f * std::sin(angle);
        for (const auto& [lockLeft, number] : kLocks)
            if (front < 0.35f && std::abs(x - (lockLeft + ChestFront::lockWidth / 2)) < 14)
                return Mix(ChestFront::band, kBlack, light);
        return side || front > 0.95f ? ChestFront::woodEdge : Mix(ChestFront::wood, kBlack, light);
    }
    // The lining inside the lid, once it faces the viewer.
    const float lining =
        angle > std::atan(kRise) ? Between(row, LidRow(0.0f, 0.0f, angle), LidRow(kDepth, 0.0f, angle)) : -1.0f;
    if (lining >= 0.0f)
        return side || lining > 0.93f ? ChestFront::woodEdge : Mix(0xff8a3a2a, kBlack, 0.3f * (1.0f - lining));
    // Inside the chest, above its front: the dark back wall and the oilcloth bundle.
    const float inside = Between(row, static_cast<float>(ChestFront::seam) - kRise * kDepth, ChestFront::seam);
    if (inside >= 0.0f)
    {
        if (side)
            return ChestFront::woodEdge;
        const float bundle = std::hypot((across - 0.44f) / 0.11f, (inside - 1.0f) / 0.7f);
        if (bundle < 1.0f)
            return std::fabs(across - 0.44f) < 0.006f || bundle > 0.9f ? 0xff2a3020 : 0xff5a6448;
        return Mix(ChestFront::wood, kBlack, 0.75f);
    }
    return 0;
}

// Draws `source`, width x height, onto the frame at (left, top), its transparent pixels left out.
void Overlay(const Pixels& source, int width, int height, Pixels& frame, int left, int top)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (const std::uint32_t pixel = source[static_cast<std::size_t>(y) * width + x]; pixel >> 24 != 0)
                frame[static_cast<std::size_t>(top + y) * kFrameWidth + left + x] = pixel;
}

// The body and its band as the scene draws them, and an open padlock of each number.
struct Parts
{
    Pixels body, band;
    std::vector<Pixels> openLocks;

    bool Draw()
    {
        if (!DrawDemoShape("box", kFrameWidth, ChestFront::bottom - ChestFront::seam, ChestFront::wood,
                           ChestFront::woodEdge, body) ||
            !DrawDemoShape("box", kFrameWidth, ChestFront::bandBottom - ChestFront::seam, ChestFront::band,
                           ChestFront::bandEdge, band))
            return false;
        for (const auto& [lockLeft, number] : kLocks)
        {
            // The shut and the open padlock side by side; the open one is taken.
            std::istringstream arguments("2 " + std::to_string(number));
            Pixels both;
            if (!DrawPictureGamePicture("unlock", arguments, 2 * ChestFront::lockWidth, ChestFront::lockHeight, both))
                return false;
            Pixels open(static_cast<std::size_t>(ChestFront::lockWidth) * ChestFront::lockHeight);
            for (int y = 0; y < ChestFront::lockHeight; ++y)
                for (int x = 0; x < ChestFront::lockWidth; ++x)
                    open[static_cast<std::size_t>(y) * ChestFront::lockWidth + x] =
                        both[static_cast<std::size_t>(y) * 2 * ChestFront::lockWidth + ChestFront::lockWidth + x];
            openLocks.push_back(std::move(open));
        }
        return true;
    }
};

Pixels LidFrame(const Parts& parts, float angle)
{
    Pixels frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight, 0);
    for (int y = 0; y < ChestFront::seam - kFrameTop; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            frame[static_cast<std::size_t>(y) * kFrameWidth + x] = OpenChestAt(ChestFront::left + x, kFrameTop + y, angle);
    const int seam = ChestFront::seam - kFrameTop;
    Overlay(parts.body, kFrameWidth, ChestFront::bottom - ChestFront::seam, frame, 0, seam);
    Overlay(parts.band, kFrameWidth, ChestFront::bandBottom - ChestFront::seam, frame, 0, seam);
    // Taken off the hasps, which rise with the lid, the open padlocks hang by their shackles from
    // the staples on the band, below the lid's way.
    for (std::size_t i = 0; i < parts.openLocks.size(); ++i)
    {
        const int middle = kLocks[i].first + ChestFront::lockWidth / 2 - ChestFront::left;
        Overlay(parts.openLocks[i], ChestFront::lockWidth, ChestFront::lockHeight, frame,
                middle - ChestFront::lockWidth / 2, kHangTop - kFrameTop);
        for (int y = ChestFront::seam - 2; y < kHangTop + 8; ++y)
            for (int x = middle - 8; x < middle + 8; ++x)
                if (std::abs(x - middle) >= 4 || y < ChestFront::seam + 2)
                    frame[static_cast<std::size_t>(y - kFrameTop) * kFrameWidth + x] = ChestFront::bandEdge;
    }
    return frame;
}

} // namespace

bool DrawOpeningChest(const std::string& kind, std::istream& arguments, int width, int height,
                      std::vector<std::uint32_t>& pixels)
{
    int lockFrames = 0, number = 0, lidFrames = 0;
    std::string backdrop;
    if (kind != "unlocklid" || !(arguments >> lockFrames >> number >> backdrop >> lidFrames) || lockFrames < 2 ||
        lidFrames < 1)
        return false;
    const int lockRowWidth = lockFrames * ChestFront::lockWidth;
    const int lidRows = (lidFrames + 1) / 2;
    if (width < std::max(lockRowWidth, 2 * kFrameWidth) ||
        height < ChestFront::lockHeight + lidRows * kFrameHeight)
        return false;
    std::istringstream lockArguments(std::to_string(lockFrames) + " " + std::to_string(number) + " " + backdrop);
    Pixels locks;
    Parts parts;
    if (!DrawPictureGamePicture("unlock", lockArguments, lockRowWidth, ChestFront::lockHeight, locks) || !parts.Draw())
        return false;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    const auto place = [&](const Pixels& source, int sourceWidth, int sourceHeight, int left, int top)
    {
        for (int y = 0; y < sourceHeight; ++y)
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(y) * sourceWidth, sourceWidth,
                        pixels.begin() + static_cast<std::ptrdiff_t>(top + y) * width + left);
    };
    place(locks, lockRowWidth, ChestFront::lockHeight, 0, 0);
    for (int i = 0; i < lidFrames; ++i)
        place(LidFrame(parts, kOpenAngle * static_cast<float>(i + 1) / static_cast<float>(lidFrames)), kFrameWidth,
              kFrameHeight, (i % 2) * kFrameWidth, ChestFront::lockHeight + (i / 2) * kFrameHeight);
    return true;
}

} // namespace HV50
