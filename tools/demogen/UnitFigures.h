#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace HV50::figures
{

// What covers a point of the unit square (u right, v down): nothing, the fill colour, the edge
// colour, a light shade of the fill colour, or a faint veil of the edge colour: next to nothing to
// see, but a pixel the scene's hit test finds, so that a click into a ring or between two lenses
// lands on the figure.
enum Cover
{
    None = 0,
    Fill = 1,
    Detail = 2,
    Light = 3,
    Faint = 4,
};

// The alpha of a faint pixel.
constexpr std::uint32_t kFaintAlpha = 0x30;

// A pixel a player sees as part of the picture: more than a faint veil.
constexpr bool IsPainted(std::uint32_t pixel)
{
    return (pixel >> 24) > kFaintAlpha;
}

using Figure = std::function<Cover(float u, float v)>;

bool InDisc(float u, float v, float cu, float cv, float r);
bool InEllipse(float u, float v, float cu, float cv, float ru, float rv);
bool InRing(float u, float v, float cu, float cv, float inner, float outer);
bool InBox(float u, float v, float left, float top, float right, float bottom);
// Within half a width of the segment from (au, av) to (bu, bv).
bool InBar(float u, float v, float au, float av, float bu, float bv, float half);
// Inside the polygon of the corners (u, v), by the even-odd rule.
bool InPolygon(float u, float v, std::initializer_list<std::pair<float, float>> corners);

// Every step-th share of t, a line `width` wide.
bool OnTick(float t, float step, float width);

// From a at 0 to b at 1, channel by channel, opaque; t is held within [0, 1].
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, float t);

// The figure filling a picture of the size: transparent where nothing covers it, and outlined
// two pixels deep in the edge colour so that it reads against any background.
void DrawOutlinedFigure(const Figure& figure, int width, int height, std::uint32_t fill, std::uint32_t edge,
                        std::vector<std::uint32_t>& pixels);
// Veils every transparent pixel that lies between two pixels of the figure in its row or in its
// column, faint as above: a click between a tool's handles, between two boots or inside a frame
// finds the figure a player sees there, not only its painted strokes.
void CloseGaps(int width, int height, std::uint32_t edge, std::vector<std::uint32_t>& pixels);
// The figure of that name in the table drawn as above; false when the table has no such name.
bool DrawNamedFigure(const std::map<std::string, Figure>& table, const std::string& name, int width, int height,
                     std::uint32_t fill, std::uint32_t edge, std::vector<std::uint32_t>& pixels);

} // namespace HV50::figures
