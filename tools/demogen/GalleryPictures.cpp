/*
 * Computes a painting of a bay pixel by pixel, hangs two copies on a gallery wall, cuts altered
 * patches out of it and draws strips of animated marks. BayPainting lays the scenery in a fixed
 * order, each layer function returning either its own colour or the pixel it was given. Gallery
 * and BayPatch both sample BayPainting, so a patch laid at its own place matches the wall except
 * for its change. The marks share FrameRow, which walks the strip and asks a figure for the colour
 * of each point.
 */
#include "tools/demogen/GalleryPictures.h"

#include "tools/demogen/UnitFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace HV50
{

namespace
{

using figures::InEllipse;
using figures::Mix;

constexpr std::uint32_t kOpaque = 0xff000000;
constexpr float kPi = 3.14159265f;
constexpr int kHorizon = 170;
constexpr int kFrameWidth = 18;
// Has no alpha bits, unlike the other colours' finished words, so that the cross can add a
// different alpha in each frame.
constexpr std::uint32_t kMarker = 0xe02828;

using Pixels = std::vector<std::uint32_t>;

// The headland's top at x: low at its foot, flat under the lighthouse.
float HeadlandTop(float x)
{
    // A smooth step from 176 at x = 300 to 116 at x = 360, level at both ends; halfway, at x =
    // 330, the top is at 146.
    const float rise = std::clamp((x - 300.0f) / 60.0f, 0.0f, 1.0f);
    return 176.0f - 60.0f * rise * rise * (3.0f - 2.0f * rise);
}

// The island is tested last and so covers the clouds. Its outline is a bell curve 26 pixels high
// at x = 80, putting its peak at y = 144, and it sinks to under 10 pixels at x = 135.
std::uint32_t Sky(float x, float y)
{
    std::uint32_t pixel = Mix(kOpaque | 0x3a5a8c, kOpaque | 0xf0b070, y / kHorizon);
    if (InEllipse(x, y, 160.0f, 40.0f, 48.0f, 11.0f) || InEllipse(x, y, 185.0f, 32.0f, 26.0f, 9.0f) ||
        InEllipse(x, y, 390.0f, 28.0f, 30.0f, 7.0f))
        pixel = Mix(pixel, kOpaque | 0xf8ecdc, 0.7f);
    // The far island, hazy.
    if (y > kHorizon - 26.0f * std::exp(-std::pow((x - 80.0f) / 55.0f, 2.0f)))
        pixel = kOpaque | 0x6a7490;
    return pixel;
}

std::uint32_t Sea(float x, float y)
{
    // The blend would be complete at y = 300, but the beach starts at 298 at the lowest and hides
    // the water from there on.
    std::uint32_t pixel = Mix(kOpaque | 0x2e6488, kOpaque | 0x183850, (y - kHorizon) / 130.0f);
    const int row = static_cast<int>(y);
    const int column = static_cast<int>(x);
    // Every eleventh row carries dashes 11 pixels long, repeating every 31. The row * 7 term
    // staggers them: row 179 lights columns 18 to 28, and row 190 columns 3 to 13.
    if (row % 11 == 3 && (column + row * 7) % 31 < 11)
        pixel = Mix(pixel, kOpaque | 0xb8d4e4, 0.6f);
    // The beach along the bottom.
    if (y > 292.0f + 6.0f * std::sin(x * 0.03f))
        pixel = Mix(kOpaque | 0xd8c08a, kOpaque | 0xb89a64, (y - 290.0f) / 25.0f);
    return pixel;
}

std::uint32_t Headland(float x, float y, std::uint32_t pixel)
{
    // The cliff's foot runs out into the sea towards the right.
    if (y < HeadlandTop(x) || x < 290.0f || y > 180.0f + (x - 290.0f) * 0.5f)
        return pixel;
    // Grass above 168, rock below. At the left foot the top is at 176, already under that line, so
    // only rock shows there.
    return y > 168.0f ? Mix(kOpaque | 0x6a5a48, kOpaque | 0x4a3e30, (y - 168.0f) / 30.0f)
                      : kOpaque | 0x4a6a3a;
}

// Tested from the tower up through the lantern to the roof, whose half-width grows from nothing at
// y = 56. The band stays within the tower's outline, so dropping it changes no pixel outside the
// tower.
std::uint32_t Lighthouse(float x, float y, bool banded, std::uint32_t pixel)
{
    constexpr float cx = 361.0f;
    const float dx = std::fabs(x - cx);
    if (y >= 74.0f && y <= 117.0f && dx <= 8.0f + (y - 74.0f) * 0.09f)
        return banded && y >= 92.0f && y <= 104.0f ? kOpaque | 0xc03a2a : kOpaque | 0xf4efe2;
    if (y >= 64.0f && y < 74.0f && dx <= 8.0f)
        return y >= 66.0f && y <= 71.0f && dx <= 6.0f ? kOpaque | 0xffe070 : kOpaque | 0x3a2a1c;
    if (y >= 56.0f && y < 64.0f && dx <= (y - 56.0f) * 1.1f)
        return kOpaque | 0x3a2a1c;
    return pixel;
}

std::uint32_t Sun(float x, float y, std::uint32_t pixel)
{
    // The disc covers x 228 to 272 and y 88 to 132, inside the square named for change 4; a bigger
    // or moved sun needs that square checked again.
    const float distance = std::hypot(x - 250.0f, y - 110.0f);
    if (distance <= 22.0f)
        return distance > 19.0f ? kOpaque | 0xffe890 : kOpaque | 0xffd04a;
    return pixel;
}

std::uint32_t Gull(float x, float y, std::uint32_t pixel)
{
    const float dx = std::fabs(x - 70.0f);
    if (dx > 16.0f)
        return pixel;
    // Folding x about 70 gives two equal wings: the line is at y = 55 at the body and the tips and
    // rises to 48 halfway, 8 pixels out.
    const float wing = 55.0f - 7.0f * std::sin(kPi * dx / 16.0f);
    return std::fabs(y - wing) <= 1.4f ? kOpaque | 0x2a2a36 : pixel;
}

std::uint32_t Boat(float x, float y, bool redSail, std::uint32_t pixel)
{
    // The hull loses a pixel at each end for every row down, from 88 to 134 at the top to 100 to
    // 122 at the bottom.
    if (y >= 208.0f && y <= 220.0f && x >= 88.0f + (y - 208.0f) && x <= 134.0f - (y - 208.0f))
        return kOpaque | 0x5a3a22;
    if (x >= 109.0f && x < 111.0f && y >= 158.0f && y < 208.0f)
        return kOpaque | 0x3a2a1a;
    // The sail is a triangle along the mast, its right edge running from x = 112 at the top to 142
    // at the foot. Only its colour depends on the change, so both versions cover the same pixels.
    if (y >= 162.0f && y <= 206.0f && x >= 112.0f && x <= 112.0f + 30.0f * (y - 162.0f) / 44.0f)
        return redSail ? kOpaque | 0xc83a2a : kOpaque | 0xf4f0e4;
    return pixel;
}

std::uint32_t Buoy(float x, float y, bool green, std::uint32_t pixel)
{
    if (InEllipse(x, y, 300.0f, 248.0f, 3.5f, 3.5f))
        return kOpaque | 0x2a2a2a;
    if (InEllipse(x, y, 300.0f, 262.0f, 8.5f, 11.0f))
    {
        if (y >= 259.0f && y <= 263.0f)
            return kOpaque | 0xf4f0e4;
        return green ? kOpaque | 0x3a9a4a : kOpaque | 0xd83a2a;
    }
    return pixel;
}

// Pixels outside the picture are left out, so that any size draws.
void Put(Pixels& pixels, int width, int height, int x, int y, std::uint32_t colour)
{
    if (x >= 0 && y >= 0 && x < width && y < height)
        pixels[static_cast<std::size_t>(y) * width + x] = colour;
}

void Fill(Pixels& pixels, int width, int height, int left, int top, int right, int bottom,
          std::uint32_t colour)
{
    // The right and bottom edges are exclusive, so centre - 62 to centre + 62 is 124 pixels wide.
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            Put(pixels, width, height, x, y, colour);
}

// A gilt frame round the painting whose top-left corner is (left, top).
void GiltFrame(Pixels& pixels, int width, int height, int left, int top)
{
    const int outerLeft = left - kFrameWidth;
    const int outerTop = top - kFrameWidth;
    const int outerRight = left + kBayWidth + kFrameWidth;
    const int outerBottom = top + kBayHeight + kFrameWidth;
    for (int y = outerTop; y < outerBottom; ++y)
        for (int x = outerLeft; x < outerRight; ++x)
        {
            const int inset =
                std::min({x - outerLeft, y - outerTop, outerRight - 1 - x, outerBottom - 1 - y});
            // The opening is left alone, so the frame and the painting never write the same pixel.
            if (inset >= kFrameWidth)
                continue;
            std::uint32_t colour =
                Mix(kOpaque | 0xe0bc58, kOpaque | 0x8a6a20, static_cast<float>(inset) / kFrameWidth);
            // Dark lines three pixels wide, at insets 0 to 2 and 15 to 17, close the gilt on both
            // sides.
            if (inset < 3 || inset >= kFrameWidth - 3)
                colour = kOpaque | 0x5a3e14;
            Put(pixels, width, height, x, y, colour);
        }
    // The brass plaque below and the picture light above.
    const int centre = left + kBayWidth / 2;
    Fill(pixels, width, height, centre - 62, outerBottom + 12, centre + 62, outerBottom + 34,
         kOpaque | 0x5a4418);
    Fill(pixels, width, height, centre - 60, outerBottom + 14, centre + 60, outerBottom + 32,
         kOpaque | 0xc0a050);
    Fill(pixels, width, height, centre - 50, outerTop - 20, centre + 50, outerTop - 12, kOpaque | 0xa08040);
}

void Gallery(Pixels& pixels, int width, int height)
{
    // The wall is laid out in fixed pixels, not scaled: the right frame ends at x = 980, and a
    // narrower picture simply loses what lies beyond. This loop writes without Put, so the buffer
    // must already hold width * height pixels.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t colour = (x / 20) % 2 ? kOpaque | 0x34523f : kOpaque | 0x2e4a3a;
            if (y >= 120 && y < 126)
                colour = kOpaque | 0x7a5a2e;
            else if (y >= 580)
                colour = (x % 170 < 4 || y == 584 || y == 585) ? kOpaque | 0x2e1e12 : kOpaque | 0x4a3020;
            if (y >= 740)
                colour = kOpaque | 0x2a1a10;
            pixels[static_cast<std::size_t>(y) * width + x] = colour;
        }
    for (const int* origin : {kLeftPainting, kRightPainting})
    {
        GiltFrame(pixels, width, height, origin[0], origin[1]);
        for (int y = 0; y < kBayHeight; ++y)
            for (int x = 0; x < kBayWidth; ++x)
                Put(pixels, width, height, origin[0] + x, origin[1] + y, BayPainting(x, y, 0));
    }
}

bool BayPatch(const std::string& shape, int width, int height, Pixels& pixels)
{
    int left = 0, top = 0, change = 0;
    char end = 0;
    // The extra %c catches trailing text: "bay-77-156-1" converts three values and passes,
    // "bay-77-156-1x" converts four and is refused. %d also reads a minus sign, hence the tests
    // below zero. The patch must lie wholly inside the painting.
    if (std::sscanf(shape.c_str(), "bay-%d-%d-%d%c", &left, &top, &change, &end) != 3 || left < 0 ||
        top < 0 || change < 0 || change > 5 || left + width > kBayWidth || top + height > kBayHeight)
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = BayPainting(left + x, top + y, change);
    return true;
}

// The frames side by side, each drawn by the figure at (x, y) from the frame's centre.
template <typename Figure>
void FrameRow(Pixels& pixels, int width, int height, int frames, const Figure& figure)
{
    // The division must come out even, which DrawGalleryPicture checks first; otherwise the
    // columns left over at the right would stay transparent. The figure gets pixel centres, so a
    // 70-pixel frame runs from -34.5 to 34.5.
    const int frameWidth = width / frames;
    for (int frame = 0; frame < frames; ++frame)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < frameWidth; ++x)
                pixels[static_cast<std::size_t>(y) * width + frame * frameWidth + x] =
                    figure(frame, x + 0.5f - frameWidth / 2.0f, y + 0.5f - height / 2.0f,
                           std::min(frameWidth, height));
}

} // namespace

std::uint32_t BayPainting(int x, int y, int change)
{
    const float fx = x + 0.5f;
    const float fy = y + 0.5f;
    // Later layers cover earlier ones, so the order here is the order of depth. Leaving out the
    // sun or gull needs no repair, as the sky is already painted beneath. The result depends on
    // the arguments alone, which is what lets a patch blend into the wall.
    std::uint32_t pixel = fy < kHorizon ? Sky(fx, fy) : Sea(fx, fy);
    if (change != 4)
        pixel = Sun(fx, fy, pixel);
    if (change != 3)
        pixel = Gull(fx, fy, pixel);
    pixel = Headland(fx, fy, pixel);
    pixel = Lighthouse(fx, fy, change != 2, pixel);
    pixel = Boat(fx, fy, change == 1, pixel);
    pixel = Buoy(fx, fy, change == 5, pixel);
    return pixel;
}

bool DrawGalleryShape(const std::string& shape, int width, int height, std::vector<std::uint32_t>& pixels)
{
    // Cleared before the name is checked, so a refused shape leaves a transparent buffer.
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    if (shape == "gallery")
    {
        Gallery(pixels, width, height);
        return true;
    }
    return BayPatch(shape, width, height, pixels);
}

bool DrawGalleryPicture(const std::string& kind, std::istream& arguments, int width, int height,
                        std::vector<std::uint32_t>& pixels)
{
    int frames = 0;
    // The tests run in order: an unknown kind leaves the stream unread, and frames < 1 is ruled
    // out before the modulo could divide by zero. On this failure pixels is left untouched.
    if ((kind != "diffcircle" && kind != "diffcross") || !(arguments >> frames) || frames < 1 ||
        width % frames != 0)
        return false;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    if (kind == "diffcircle")
    {
        // A ring a little out of round, as if drawn by hand, closing clockwise from the top.
        FrameRow(pixels, width, height, frames,
                 [frames](int frame, float x, float y, int size) -> std::uint32_t
                 {
                     // With y growing downwards, atan2(x, -y) is 0 at the top and grows clockwise:
                     // a quarter at the right, -0.25 at the left, which the next line turns into
                     // 0.75.
                     const float turn = std::atan2(x, -y) / (2.0f * kPi);
                     const float around = turn < 0.0f ? turn + 1.0f : turn;
                     // Three gentle bulges round the ring. Radius, bulge and half the stroke add
                     // up to 0.485 of the size, so the ring isn't cut off by its frame.
                     const float radius = size * 0.43f + size * 0.02f * std::sin(3.0f * 2.0f * kPi * around);
                     const bool onRing = std::fabs(std::hypot(x, y) - radius) <= size * 0.035f;
                     // With four frames the first shows a quarter of the ring and the last, at 4 /
                     // 4, closes it.
                     return onRing && around <= static_cast<float>(frame + 1) / frames ? kOpaque | kMarker
                                                                                       : 0;
                 });
        return true;
    }
    FrameRow(pixels, width, height, frames,
             [frames](int frame, float x, float y, int size) -> std::uint32_t
             {
                 const float half = size * 0.38f;
                 const bool onBar = std::fabs(x) <= half && std::fabs(y) <= half &&
                                    (std::fabs(x - y) <= size * 0.07f || std::fabs(x + y) <= size * 0.07f);
                 // Four frames give alphas of about 255, 204, 153 and 102. The last frame keeps
                 // more than a fifth of the strength, so the cross never fades out completely
                 // within the strip.
                 const auto alpha = static_cast<std::uint32_t>(255.0f * (1.0f - 0.8f * frame / frames));
                 return onBar ? (alpha << 24) | kMarker : 0;
             });
    return true;
}

} // namespace HV50
