/*
 * Paints the harbour's pictures into a buffer of 32-bit pixels, stored row by row from the top. A
 * figure is a function over the unit square, with v growing downwards, that answers which Cover a
 * point gets. DrawHarbourShape paints the full backgrounds itself; for other names it has the
 * shared figure code draw from the table in Figures(). The harbour view reuses some of the same
 * functions through Stamp, which places them by fractions of the picture. The painters here write
 * by index and do not resize, so the buffer must hold width times height pixels before they run.
 */
#include "tools/demogen/HarbourShapes.h"

#include "tools/demogen/UnitFigures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace HV50
{

namespace
{

using namespace figures;

// Alpha sits in the top byte, so a buffer filled with this starts without see-through pixels.
constexpr std::uint32_t Opaque = 0xff000000;
constexpr float Pi = 3.14159265f;

// The parts are joined into one cover, so where they overlap no inner line shows.
Cover Anchor(float u, float v)
{
    const bool ring = InRing(u, v, 0.5f, 0.1f, 0.045f, 0.095f);
    const bool shank = InBox(u, v, 0.45f, 0.18f, 0.55f, 0.88f);
    const bool stock = InBox(u, v, 0.22f, 0.24f, 0.78f, 0.31f);
    // The ring is centred in the square; keeping only v above 0.5 leaves its lower half, the
    // curved arms.
    const bool arm = v > 0.5f && InRing(u, v, 0.5f, 0.5f, 0.33f, 0.43f);
    // Each fluke is a barb pointing up: its half-width grows from 0.015 at v 0.45 to 0.1 at v
    // 0.62, around u 0.1 and u 0.9.
    const bool fluke =
        v > 0.45f && v < 0.62f &&
        (std::abs(u - 0.1f) < 0.1f - (0.62f - v) * 0.5f || std::abs(u - 0.9f) < 0.1f - (0.62f - v) * 0.5f);
    return ring || shank || stock || arm || fluke ? Fill : None;
}

Cover Bell(float u, float v)
{
    if (InDisc(u, v, 0.5f, 0.93f, 0.07f))
        return Detail;
    if (InDisc(u, v, 0.5f, 0.1f, 0.08f))
        return Fill;
    if (v >= 0.78f && v <= 0.86f && std::abs(u - 0.5f) <= 0.48f)
        return Detail;
    if (v >= 0.15f && v < 0.78f)
    {
        // f runs from 0 at the shoulder to 1 at the rim. Its cube keeps the sides steep and flares
        // them late: the half-width is 0.16 at the top, 0.195 halfway and 0.44 at the rim.
        const float f = (v - 0.15f) / 0.63f;
        return std::abs(u - 0.5f) <= 0.16f + 0.28f * f * f ? Fill : None;
    }
    return None;
}

Cover Compass(float u, float v)
{
    const float du = std::abs(u - 0.5f);
    const float dv = std::abs(v - 0.5f);
    if (!InDisc(u, v, 0.5f, 0.5f, 0.5f))
        return None;
    // Tested before the needle and the face, which would otherwise claim these points. The
    // needle's long arm ends 0.4 from the centre, just short of this ring.
    if (InRing(u, v, 0.5f, 0.5f, 0.41f, 0.5f))
        return Detail;
    // A four-pointed needle, long north to south.
    if (du * 4.0f + dv < 0.4f || dv * 4.0f + du < 0.22f)
        return Detail;
    return Fill;
}

Cover Lantern(float u, float v)
{
    // Only the upper half of the ring is kept, as a carrying handle.
    if (v < 0.14f)
        return InRing(u, v, 0.5f, 0.12f, 0.06f, 0.11f) && v < 0.12f ? Detail : None;
    // The cap widens from a half-width of 0.14 to 0.38, where it meets the glass below without a
    // step.
    if (v < 0.26f)
        return std::abs(u - 0.5f) <= 0.14f + (v - 0.14f) * 2.0f ? Detail : None;
    if (v < 0.82f)
    {
        if (std::abs(u - 0.5f) > 0.38f)
            return None;
        // The frame's bars around the glowing glass.
        return std::abs(u - 0.5f) > 0.32f || std::abs(u - 0.5f) < 0.03f ? Detail : Fill;
    }
    return std::abs(u - 0.5f) <= 0.44f && v < 0.94f ? Detail : None;
}

Cover Coin(float u, float v)
{
    if (!InDisc(u, v, 0.5f, 0.5f, 0.5f))
        return None;
    if (InRing(u, v, 0.5f, 0.5f, 0.34f, 0.39f))
        return Detail;
    // A stamped star in the middle.
    const float angle = std::atan2(v - 0.5f, u - 0.5f);
    // The cosine peaks five times in a turn, so the radius swings between 0.1 and 0.22 and draws
    // five points, well inside the ring that starts at 0.34.
    const float reach = 0.1f + 0.12f * (0.5f + 0.5f * std::cos(5.0f * angle));
    return std::hypot(u - 0.5f, v - 0.5f) < reach ? Detail : Fill;
}

Cover Feather(float u, float v)
{
    // Along a diagonal from the lower left to the upper right.
    const float s = (u + (1.0f - v)) / 2.0f;
    // s measures along the feather and t across it: the lower left corner has s 0, the upper right
    // s 1, and t is 0 on the diagonal between them.
    const float t = (u - (1.0f - v)) / 2.0f;
    if (s < 0.08f || s > 0.95f)
        return None;
    // Bends the quill sideways by up to 0.06 at mid-length and not at all at the ends; the vane
    // follows, since both are measured from offset.
    const float bend = 0.06f * std::sin(s * Pi);
    const float offset = t - bend;
    if (std::abs(offset) < 0.012f)
        return Detail;
    // Below s 0.25 the width is 0 and the comparison fails, which leaves a bare quill. From there
    // the vane swells to 0.14 at s 0.6 and closes again at 0.95, where the feather is cut off.
    const float width = s < 0.25f ? 0.0f : 0.14f * std::sin((s - 0.25f) / 0.7f * Pi);
    return std::abs(offset) < width ? Fill : None;
}

Cover Bottle(float u, float v)
{
    const float du = std::abs(u - 0.5f);
    if (v < 0.1f)
        return du < 0.09f ? Detail : None; // the cork
    if (v < 0.35f)
        return du < 0.1f ? Fill : None;
    // The shoulder opens from the neck's 0.1 to the body's 0.36 over a tenth of the height;
    // changing one of the three means changing the others.
    if (v < 0.45f)
        return du < 0.1f + (v - 0.35f) * 2.6f ? Fill : None;
    if (v < 0.95f)
        return du < 0.36f ? (InBox(u, v, 0.24f, 0.58f, 0.76f, 0.78f) ? Detail : Fill) : None;
    return None;
}

Cover Starfish(float u, float v)
{
    // With v growing downwards, straight up is minus a quarter turn for atan2. Adding it back puts
    // the cosine's first peak there, so one arm points up.
    const float angle = std::atan2(v - 0.5f, u - 0.5f) + Pi / 2.0f;
    const float arm = 0.5f + 0.5f * std::cos(5.0f * angle);
    // The power narrows the arms and deepens the notches between them; the reach goes from 0.18 in
    // a notch to 0.48 at a tip.
    const float reach = 0.18f + 0.3f * std::pow(arm, 1.5f);
    const float d = std::hypot(u - 0.5f, v - 0.5f);
    if (d > reach)
        return None;
    // Dots along the arms.
    return std::fmod(d, 0.09f) < 0.025f && arm > 0.6f && d > 0.08f ? Detail : Fill;
}

Cover Boat(float u, float v)
{
    if (v >= 0.62f && v <= 0.86f)
    {
        // The hull narrows towards the keel, more on the left than on the right: at v 0.86 it is
        // cut by 0.144 there and by about 0.086 on the other side. Points beside it fall through
        // to the later tests.
        const float inset = (v - 0.62f) * 0.6f;
        if (u >= 0.02f + inset && u <= 0.98f - inset * 0.6f)
            return v < 0.67f ? Detail : Fill;
    }
    if (InBox(u, v, 0.48f, 0.08f, 0.52f, 0.62f))
        return Detail;
    // A triangular sail beside the mast.
    if (v > 0.12f && v < 0.58f && u > 0.53f && u < 0.53f + (v - 0.12f) * 0.85f)
        return Fill;
    return None;
}

Cover Lighthouse(float u, float v)
{
    const float du = std::abs(u - 0.5f);
    if (v < 0.06f)
        return du < 0.06f ? Detail : None;
    if (v < 0.14f)
        return du < 0.16f ? Detail : None; // the roof
    if (v < 0.24f)
        return du < 0.12f ? (du < 0.08f ? Fill : Detail) : None; // the lamp room
    if (v < 0.27f)
        return du < 0.2f ? Detail : None; // the gallery
    const float half = 0.13f + (v - 0.27f) * 0.2f;
    if (du > half)
        return None;
    // Bands of 0.12 counted from the gallery down, the first in the fill: v 0.45 gives 1.5, cut to
    // 1, which is odd and therefore Detail.
    return static_cast<int>((v - 0.27f) / 0.12f) % 2 ? Detail : Fill;
}

Cover Crate(float u, float v)
{
    if (u < 0.06f || u > 0.94f || v < 0.06f || v > 0.94f)
        return Detail;
    if (std::abs((u - 0.06f) - (v - 0.06f)) < 0.05f)
        return Detail;
    // Only odd fifths of the height get a seam at their upper edge, so the lines lie at v 0.2 and
    // 0.6.
    return static_cast<int>(v * 5.0f) % 2 && std::abs(std::fmod(v * 5.0f, 1.0f)) < 0.08f ? Detail : Fill;
}

// The workshop's crate standing on the floor at the foot of its mask, a layer of 144 x 356: the
// bottom 108 rows hold the crate as "crate" draws it, as large as it hangs from the pulley once
// hoisted; nothing above it, where the scene shows its wall over what waits there for the rope.
Cover StandingCrate(float u, float v)
{
    // The share of the layer above the crate. What remains is stretched back to a full unit
    // square: 302 rows down gives (302 - 248) / 108, the crate's middle.
    constexpr float top = 1.0f - 108.0f / 356.0f;
    return v < top ? None : Crate(u, (v - top) / (1.0f - top));
}

Cover Noticeboard(float u, float v)
{
    if (v > 0.7f)
        return (std::abs(u - 0.15f) < 0.05f || std::abs(u - 0.85f) < 0.05f) ? Detail : None;
    if (v < 0.04f || u < 0.03f || u > 0.97f || v > 0.66f)
        return Detail; // the frame
    // Two pinned notes.
    if (InBox(u, v, 0.12f, 0.12f, 0.45f, 0.55f) || InBox(u, v, 0.55f, 0.18f, 0.88f, 0.5f))
        return Light;
    return Fill;
}

Cover Pier(float u, float v)
{
    // Every third of twelve columns carries a post in its first 40 percent, so four posts stand at
    // u 0, 0.25, 0.5 and 0.75 with open gaps between.
    if (v > 0.45f)
        return static_cast<int>(u * 12.0f) % 3 == 0 && std::fmod(u * 12.0f, 1.0f) < 0.4f ? Detail : None;
    return std::fmod(u * 20.0f, 1.0f) < 0.1f ? Detail : Fill;
}

Cover Headland(float u, float v)
{
    // A smaller ridge is higher ground: it climbs from v 0.65 at the left edge to about 0.17 at
    // the right, with the sine adding bumps.
    const float ridge = 0.15f + 0.5f * (1.0f - u) * (1.0f - u) + 0.05f * std::sin(u * 9.0f);
    return v >= ridge ? (v < ridge + 0.03f ? Detail : Fill) : None;
}

Cover Arrow(float u, float v)
{
    // Pointing left: a head and a shaft.
    if (u < 0.45f)
        return std::abs(v - 0.5f) < (u - 0.05f) * 1.0f ? Fill : None;
    return u < 0.95f && std::abs(v - 0.5f) < 0.14f ? Fill : None;
}

Cover Halo(float u, float v)
{
    // An oval band, open in the middle so that what it rings stays in sight.
    const float d = std::hypot(u - 0.5f, v - 0.5f);
    return d <= 0.5f && d >= 0.4f ? Fill : None;
}

// Built on the first call and shared afterwards. A new figure becomes drawable by its name once it
// is entered here.
const std::map<std::string, Figure>& Figures()
{
    static const std::map<std::string, Figure> figures = {
        {"anchor", Anchor},   {"bell", Bell},
        {"compass", Compass}, {"lantern", Lantern},
        {"coin", Coin},       {"feather", Feather},
        {"bottle", Bottle},   {"starfish", Starfish},
        {"boat", Boat},       {"lighthouse", Lighthouse},
        {"crate", Crate},     {"noticeboard", Noticeboard},
        {"pier", Pier},       {"headland", Headland},
        {"arrow", Arrow},     {"halo", Halo},
        {"standingcrate", StandingCrate},
    };
    return figures;
}

// Opaque everywhere: the fill colour at the top turning into the edge colour at the bottom.
void DrawGradient(int width, int height, std::uint32_t fill, std::uint32_t edge, bool waves,
                  std::vector<std::uint32_t>& pixels)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The first row gets 0 and the last 1; a picture one row high would divide by zero, so
            // it takes the fill colour.
            float f = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
            if (waves)
            {
                // Slanting streaks, counted in pixels, push the blend a quarter further; near the
                // bottom the clamp holds 0.9 + 0.25 at 1.
                const float crest = std::sin(static_cast<float>(x) * 0.05f + static_cast<float>(y) * 0.4f);
                f = std::clamp(f + (crest > 0.92f ? 0.25f : 0.0f), 0.0f, 1.0f);
            }
            pixels[static_cast<std::size_t>(y) * width + x] = Mix(fill, edge, f);
        }
}

// Draws the figure into the rectangle (fractions of the picture) with its outline.
void Stamp(const Figure& figure, float left, float top, float right, float bottom, std::uint32_t fill,
           std::uint32_t edge, int width, int height, std::vector<std::uint32_t>& pixels)
{
    const int x0 = static_cast<int>(left * static_cast<float>(width));
    const int y0 = static_cast<int>(top * static_cast<float>(height));
    // At least one pixel each way, so a tiny picture still shows a speck and the divisions below
    // stay defined.
    const int w = std::max(1, static_cast<int>((right - left) * static_cast<float>(width)));
    const int h = std::max(1, static_cast<int>((bottom - top) * static_cast<float>(height)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int px = x0 + x;
            const int py = y0 + y;
            // A rectangle may hang over the picture's border; the part outside is skipped.
            if (px < 0 || py < 0 || px >= width || py >= height)
                continue;
            // Samples the middle of the pixel, which keeps u and v strictly between 0 and 1.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
            const Cover c = figure(u, v);
            if (c != None)
                pixels[static_cast<std::size_t>(py) * width + px] = c == Fill    ? fill
                                                                    : c == Light ? Mix(fill, 0xffffffff, 0.6f)
                                                                                 : edge;
        }
}

// The harbour at dusk: the sky from the fill colour to the edge colour at the horizon, the sea,
// the headland with its lighthouse, the pier and moored boats.
void DrawHarbourView(int width, int height, std::uint32_t fill, std::uint32_t edge,
                     std::vector<std::uint32_t>& pixels)
{
    // The divisions below cannot meet a zero: the sky's runs only when a row lies above the
    // horizon, the sea's only when one lies at or below it.
    const int horizon = height * 55 / 100;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
            if (y < horizon)
                pixel = Mix(fill, edge, static_cast<float>(y) / static_cast<float>(horizon));
            else
            {
                const float f = static_cast<float>(y - horizon) / static_cast<float>(height - horizon);
                const float crest = std::sin(static_cast<float>(x) * 0.045f + static_cast<float>(y) * 0.5f);
                pixel = Mix(Mix(0xff2c4a6e, 0xff14243a, f), 0xfff0a070, crest > 0.95f ? 0.35f : 0.0f);
            }
        }
    // The low sun on the horizon.
    Stamp([](float u, float v) { return InDisc(u, v, 0.5f, 0.5f, 0.5f) && v < 0.6f ? Fill : None; }, 0.3f,
          0.49f, 0.38f, 0.6f, 0xfff6c060, 0xfff6c060, width, height, pixels);
    // Later stamps cover earlier ones, so this order goes from far to near. The lighthouse must
    // follow the headland, because its foot reaches slightly into the hill.
    Stamp(Headland, 0.58f, 0.28f, 1.0f, 0.62f, 0xff2e3a2a, 0xff1c2418, width, height, pixels);
    Stamp(Lighthouse, 0.8f, 0.08f, 0.88f, 0.36f, 0xffeeeae0, 0xffb03028, width, height, pixels);
    Stamp(Boat, 0.42f, 0.5f, 0.52f, 0.62f, 0xff9a8a70, 0xff3a2a1a, width, height, pixels);
    Stamp(Boat, 0.02f, 0.56f, 0.14f, 0.7f, 0xff5a7a9a, 0xff22303a, width, height, pixels);
    Stamp(Pier, 0.0f, 0.76f, 0.55f, 0.92f, 0xff7a5a3a, 0xff3e2a18, width, height, pixels);
}

// A close-up's floor: planks of the fill colour, their seams and grain in the edge colour.
void DrawPlanks(int width, int height, std::uint32_t fill, std::uint32_t edge, bool vertical,
                std::vector<std::uint32_t>& pixels)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int across = vertical ? x : y;
            const int along = vertical ? y : x;
            // Planks are 96 pixels wide whatever the picture's size, the first 4 being the seam.
            // At 200 across, plank 2 is 8 pixels in, so it is wood with a shade of 0.16, or 0.46
            // on a grain streak.
            const int plank = across / 96;
            const bool seam = across % 96 < 4;
            const float grain =
                std::sin(static_cast<float>(along) * 0.02f + static_cast<float>(plank) * 1.7f +
                         static_cast<float>(across % 96) * 0.15f);
            const float shade = 0.08f * static_cast<float>(plank % 3) + (grain > 0.9f ? 0.3f : 0.0f);
            pixels[static_cast<std::size_t>(y) * width + x] = seam ? edge : Mix(fill, edge, shade);
        }
}

} // namespace

bool DrawHarbourShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                      std::vector<std::uint32_t>& pixels)
{
    if (shape == "harbour" || shape == "cratefloor" || shape == "deck")
    {
        pixels.assign(static_cast<std::size_t>(width) * height, Opaque);
        if (shape == "harbour")
            DrawHarbourView(width, height, fill, edge, pixels);
        else
            DrawPlanks(width, height, fill, edge, shape == "cratefloor", pixels);
        return true;
    }
    if (shape == "sky" || shape == "sea")
    {
        // The zeros only give the buffer its size; the gradient then writes each pixel.
        pixels.assign(static_cast<std::size_t>(width) * height, 0);
        DrawGradient(width, height, fill, edge, shape == "sea", pixels);
        return true;
    }
    if (!figures::DrawNamedFigure(Figures(), shape, width, height, fill, edge, pixels))
        return false;
    // What a player clicks answers between its parts as well; the scenery and the tutorial's
    // halo stay as painted.
    static const std::set<std::string> scenery = {"pier", "headland", "lighthouse", "arrow", "halo"};
    // Runs after the figure is drawn, because it works on the finished pixels.
    if (!scenery.contains(shape))
        figures::CloseGaps(width, height, edge, pixels);
    return true;
}

} // namespace HV50
