#include "tools/demogen/CursorShapes.h"

#include "tools/demogen/UnitFigures.h"

#include <cmath>

namespace HV50
{

namespace
{

using namespace figures;

constexpr float kPi = 3.14159265f;

Cover PointerCursor(float u, float v)
{
    if (!InPolygon(u, v, {{0.06f, 0.04f}, {0.06f, 0.8f}, {0.25f, 0.63f}, {0.4f, 0.94f}, {0.53f, 0.88f},
                          {0.39f, 0.58f}, {0.64f, 0.58f}}))
        return None;
    return u < 0.16f && v > 0.2f && v < 0.62f ? Light : Fill; // a glint down the left edge
}

Cover Magnifier(float u, float v)
{
    if (InBar(u, v, 0.56f, 0.56f, 0.9f, 0.9f, 0.09f))
        return InBar(u, v, 0.56f, 0.56f, 0.64f, 0.64f, 0.09f) ? Fill : Detail; // brass collar, dark handle
    if (InRing(u, v, 0.36f, 0.36f, 0.22f, 0.32f))
        return Fill; // the rim
    if (InDisc(u, v, 0.36f, 0.36f, 0.22f))
        return InBar(u, v, 0.26f, 0.3f, 0.32f, 0.22f, 0.035f) ? Fill : Light; // the glass and a glint
    return None;
}

// A hand seen from its back, fingers up; curl runs from 0 (open) to 1 (closed round something).
Cover Hand(float u, float v, float curl)
{
    const float reach = 0.3f * curl; // how far the fingertips have come down
    const float tips[4] = {0.08f, 0.03f, 0.07f, 0.16f};
    const float columns[4] = {0.32f, 0.48f, 0.64f, 0.79f};
    for (int finger = 0; finger < 4; ++finger)
    {
        const float top = tips[finger] + reach;
        if (InBar(u, v, columns[finger], top + 0.08f, columns[finger], 0.6f, 0.085f))
        {
            // A thin dark line parts each finger from the next; curled fingers show their nails.
            const bool parting = finger < 3 && std::fabs(u - (columns[finger] + 0.08f)) < 0.012f && v < 0.58f;
            return parting || (v < top + 0.1f && curl > 0.5f) ? Detail : Fill;
        }
    }
    if (InBar(u, v, 0.12f, 0.44f + 0.1f * curl, 0.3f, 0.72f, 0.075f))
        return Fill; // the thumb
    if (InBox(u, v, 0.25f, 0.45f, 0.86f, 0.84f) || InDisc(u, v, 0.55f, 0.82f, 0.24f))
        return InBox(u, v, 0.36f, 0.66f, 0.72f, 0.72f) ? Light : Fill; // the palm, a crease of light
    if (InBox(u, v, 0.36f, 0.84f, 0.76f, 0.99f))
        return Detail; // the cuff
    return None;
}

Cover Fist(float u, float v)
{
    return Hand(u, v, 1.0f);
}

Cover Speech(float u, float v)
{
    const bool tail = InPolygon(u, v, {{0.04f, 0.04f}, {0.42f, 0.3f}, {0.26f, 0.42f}});
    const bool bubble = std::hypot((u - 0.56f) / 0.42f, (v - 0.58f) / 0.38f) <= 1.0f;
    if (!tail && !bubble)
        return None;
    if (InDisc(u, v, 0.56f, 0.38f, 0.06f) || InBox(u, v, 0.51f, 0.5f, 0.61f, 0.8f))
        return Detail; // the "i"
    return Fill;
}

Cover Dizzy(float u, float v)
{
    const float du = u - 0.5f;
    const float dv = v - 0.5f;
    const float r = std::hypot(du, dv);
    const float angle = std::atan2(dv, du);
    // A five-pointed star with a spiral wound into it.
    const float star = 0.22f + 0.26f * std::pow(0.5f + 0.5f * std::cos(5.0f * (angle + kPi / 2.0f)), 2.0f);
    if (r > star)
        return None;
    const float spiral = std::fmod(r * 28.0f - angle + 4.0f * kPi, 2.0f * kPi);
    return r < 0.3f && spiral < 1.6f ? Detail : r < 0.12f ? Light : Fill;
}

// An arrow pointing up: a broad head over a short shaft.
Cover ArrowUp(float u, float v)
{
    if (InPolygon(u, v, {{0.5f, 0.06f}, {0.92f, 0.5f}, {0.66f, 0.5f}, {0.66f, 0.92f}, {0.34f, 0.92f},
                         {0.34f, 0.5f}, {0.08f, 0.5f}}))
        return u < 0.5f && v > 0.5f ? Light : Fill;
    return None;
}

// Draws each frame of a strip into its square, the figure of frame n from the unit square.
template <typename FrameFigure>
void DrawStrip(int frames, FrameFigure frameFigure, int width, int height, std::uint32_t fill, std::uint32_t edge,
               std::vector<std::uint32_t>& pixels)
{
    const int side = width / frames;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    std::vector<std::uint32_t> frame;
    for (int n = 0; n < frames; ++n)
    {
        DrawOutlinedFigure(frameFigure(n), side, height, fill, edge, frame);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < side; ++x)
                pixels[static_cast<std::size_t>(y) * width + n * side + x] =
                    frame[static_cast<std::size_t>(y) * side + x];
    }
}

} // namespace

bool DrawCursorShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                     std::vector<std::uint32_t>& pixels)
{
    const Figure single = shape == "pointercursor" ? Figure(PointerCursor)
                          : shape == "magnifier"   ? Figure(Magnifier)
                          : shape == "fist"        ? Figure(Fist)
                          : shape == "speech"      ? Figure(Speech)
                          : shape == "dizzy"       ? Figure(Dizzy)
                                                   : Figure();
    if (single)
    {
        DrawOutlinedFigure(single, width, height, fill, edge, pixels);
        return true;
    }
    if (shape == "grabstrip")
    {
        DrawStrip(2, [](int n) { return Figure([n](float u, float v) { return Hand(u, v, 0.6f * n); }); }, width,
                  height, fill, edge, pixels);
        return true;
    }
    if (shape == "arrowstrip")
    {
        // Frame n points n eighths of a turn clockwise from north: the figure is turned the other way.
        DrawStrip(8,
                  [](int n)
                  {
                      const float turn = -static_cast<float>(n) * kPi / 4.0f;
                      return Figure(
                          [turn](float u, float v)
                          {
                              const float du = u - 0.5f;
                              const float dv = v - 0.5f;
                              return ArrowUp(0.5f + du * std::cos(turn) - dv * std::sin(turn),
                                             0.5f + du * std::sin(turn) + dv * std::cos(turn));
                          });
                  },
                  width, height, fill, edge, pixels);
        return true;
    }
    return false;
}

} // namespace HV50
