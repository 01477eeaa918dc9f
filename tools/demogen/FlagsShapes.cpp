/*
 * Paints the backdrop, mast and cards of the signal flags level into a row-by-row pixel buffer,
 * picking the painter by the shape's name. DrawFlagsShape sizes and clears the buffer before
 * SignalSky, CardBack or FlagCard runs, because they write through At, which checks no bounds. The
 * mast goes another way: SignalMast only says which part covers a point, and DrawOutlinedFigure
 * makes pixels of that. FlagCard takes its pattern from DrawDemoShape, so a card's name can still
 * be refused after its prefix has matched.
 */
#include "tools/demogen/FlagsShapes.h"

#include "tools/demogen/DemoShapes.h"
#include "tools/demogen/UnitFigures.h"

#include <algorithm>
#include <cmath>

namespace HV50
{

namespace
{

using namespace figures;

// Serves both as the alpha bits joined to a 0xRRGGBB value and as plain opaque black, the colour
// the painters darken towards with Mix.
constexpr std::uint32_t kOpaque = 0xff000000;
constexpr std::uint32_t kCard = kOpaque | 0xf2e8d0;
constexpr std::uint32_t kCardEdge = kOpaque | 0x6a5030;
constexpr std::uint32_t kStaff = kOpaque | 0x5a3a1a;

std::uint32_t& At(std::vector<std::uint32_t>& pixels, int width, int x, int y)
{
    return pixels[static_cast<std::size_t>(y) * width + x];
}

void SignalSky(int width, int height, std::uint32_t sky, std::uint32_t sea, std::vector<std::uint32_t>& pixels)
{
    const int horizon = height * 82 / 100;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float u = static_cast<float>(x) / static_cast<float>(width);
            const float v = static_cast<float>(y) / static_cast<float>(height);
            // Sky rows end at v = 0.82, where the weight is about 0.98, so the light end of the
            // blend is all but reached right at the horizon.
            std::uint32_t colour = Mix(Mix(sky, kOpaque, 0.35f), Mix(sky, 0xffffffff, 0.45f), v * 1.2f);
            // Clouds driven by the wind: soft bands of light, thicker where two waves meet.
            const float cloud = std::sin(u * 9.0f + v * 3.0f) * std::sin(u * 4.0f - v * 11.0f + 1.3f) +
                                0.5f * std::sin(u * 23.0f + v * 7.0f);
            // The cloud's strength starts from nothing at 0.55 and is full at 0.95, which keeps
            // the edges soft; a hard threshold would cut them out.
            if (v < 0.7f && cloud > 0.55f)
                colour = Mix(colour, 0xfff8f4ec, std::min(1.0f, (cloud - 0.55f) * 2.5f) * 0.8f);
            if (y >= horizon)
            {
                // The horizon is below height for any positive height, so the divisor is at least
                // 1.
                const float depth = static_cast<float>(y - horizon) / static_cast<float>(height - horizon);
                colour = Mix(sea, Mix(sea, kOpaque, 0.5f), depth);
                // The inner sine bends the crests, and the high threshold keeps only about an
                // eighth of each wave. The waves are measured in pixels, so they don't grow with
                // the picture.
                if (std::sin(x * 0.09f + y * 0.8f + std::sin(x * 0.013f) * 4.0f) > 0.93f)
                    colour = Mix(colour, 0xffffffff, 0.5f); // white caps
            }
            else if (y > horizon - height / 14 && u > 0.62f &&
                     y > horizon - static_cast<int>(height / 14 * std::sin((u - 0.62f) / 0.38f * 3.14159265f)))
                colour = Mix(sky, kOpaque, 0.6f); // the far headland
            At(pixels, width, x, y) = colour;
        }
}

// The first match wins, so the ball hides whatever lies under it. Coordinates run from 0 to 1
// across the layer, and the halyards lean inwards from the yard's ends to 0.3 and 0.7 near the
// foot.
Cover SignalMast(float u, float v)
{
    // The truck and the pole begin just above the yard, below the level's title.
    if (InEllipse(u, v, 0.5f, 0.1f, 0.022f, 0.01f))
        return Light; // the ball at the top
    if (InBox(u, v, 0.485f, 0.105f, 0.515f, 1.0f))
        return Fill; // the mast
    if (InBox(u, v, 0.08f, 0.12f, 0.92f, 0.135f))
        return Fill; // the yard
    if (InBar(u, v, 0.1f, 0.135f, 0.3f, 0.98f, 0.0035f) || InBar(u, v, 0.9f, 0.135f, 0.7f, 0.98f, 0.0035f))
        return Detail; // the halyards
    return None;
}

void CardBack(int width, int height, std::uint32_t ground, std::uint32_t trim, std::vector<std::uint32_t>& pixels)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            std::uint32_t colour = Mix(ground, kOpaque, 0.25f * v);
            // Distance to the nearest edge, 0 on the outermost pixels: 0 and 1 make the outline, 6
            // to 9 the rope.
            const int inset = std::min({x, y, width - 1 - x, height - 1 - y});
            if (inset < 2)
                colour = kCardEdge;
            else if (inset >= 6 && inset < 10)
                colour = ((x + y) / 3) % 2 ? trim : Mix(trim, kOpaque, 0.4f); // the rope border
            // The anchor: ring, shank, stock and the curved arms.
            const float au = (u - 0.5f) * static_cast<float>(width) / static_cast<float>(height);
            // Both anchor coordinates are in card heights from the centre, which keeps the rings
            // round on a card that isn't square.
            const float av = v - 0.5f;
            // The arms are the part of a larger ring below av = 0.1; without that limit a whole
            // circle would cross the shank.
            if (InRing(au, av, 0.0f, -0.2f, 0.03f, 0.05f) || InBox(au, av, -0.018f, -0.15f, 0.018f, 0.2f) ||
                InBox(au, av, -0.12f, -0.13f, 0.12f, -0.1f) ||
                (InRing(au, av, 0.0f, 0.06f, 0.13f, 0.165f) && av > 0.1f))
                colour = trim;
            At(pixels, width, x, y) = colour;
        }
}

bool FlagCard(const std::string& pattern, int width, int height, std::uint32_t fill, std::uint32_t edge,
              std::vector<std::uint32_t>& pixels)
{
    const int flagLeft = width * 22 / 100;
    const int flagTop = height * 18 / 100;
    // At least one pixel each way, since a 1 x 1 card would otherwise round to an empty flag and
    // give the clamp below an upper bound of -1.
    const int flagWidth = std::max(1, width * 64 / 100);
    const int flagHeight = std::max(1, height * 40 / 100);
    std::vector<std::uint32_t> flag;
    if (!DrawDemoShape(pattern, flagWidth, flagHeight, fill, edge, flag))
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int inset = std::min({x, y, width - 1 - x, height - 1 - y});
            std::uint32_t colour = inset < 2 ? kCardEdge : Mix(kCard, kOpaque, 0.08f * y / height);
            const int fx = x - flagLeft;
            const int fy = y - flagTop;
            if (x >= flagLeft - 5 && x < flagLeft - 1 && y >= flagTop - 6 && y < height * 88 / 100)
                colour = kStaff; // the staff
            else if (fx >= 0 && fy >= 0 && fx < flagWidth && fy < flagHeight)
            {
                // The flag's cloth ripples a little in the wind.
                const int ripple = static_cast<int>(std::lround(2.0 * std::sin(fx * 0.15)));
                // With a ripple of 2, row 10 shows the flag's row 8. Rows 0 and 1 would come from
                // above the flag; the clamp keeps their read inside the buffer, and the test below
                // leaves them the card's colour.
                const int sy = std::clamp(fy - ripple, 0, flagHeight - 1);
                // Where the pattern leaves its ground open, the cloth shows its first colour.
                const std::uint32_t cloth = flag[static_cast<std::size_t>(sy) * flagWidth + fx];
                if (fy - ripple >= 0 && fy - ripple < flagHeight)
                    colour = cloth >> 24 ? cloth : fill;
                if (fx == flagWidth - 1 || fy - ripple == 0 || fy - ripple == flagHeight - 1)
                    colour = kOpaque | 0x2a2018; // a thin hem
            }
            At(pixels, width, x, y) = colour;
        }
    return true;
}

} // namespace

bool DrawFlagsShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                    std::vector<std::uint32_t>& pixels)
{
    if (shape == "signalmast")
    {
        // The edge colour isn't used here: the mast's second colour is its own fill, darkened by
        // half.
        DrawOutlinedFigure(SignalMast, width, height, fill, Mix(fill, kOpaque, 0.5f), pixels);
        return true;
    }
    // A refused name leaves this cleared, fully transparent buffer behind.
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    if (shape == "signalsky")
        SignalSky(width, height, fill, edge, pixels);
    else if (shape == "cardback")
        CardBack(width, height, fill, edge, pixels);
    else if (shape.rfind("card-", 0) == 0)
        return FlagCard(shape.substr(5), width, height, fill, edge, pixels);
    else
        return false;
    return true;
}

} // namespace HV50
