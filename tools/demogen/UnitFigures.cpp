/*
 * Rasterises figures given as functions over the unit square. The point tests answer for one point
 * at a time, and a figure can combine them into a Cover. DrawOutlinedFigure samples the figure
 * once per pixel centre and colours the samples in a second pass. CloseGaps works on finished
 * pixels, in the same row by row layout and size. DrawNamedFigure does not run it, so a caller
 * that wants gaps veiled calls it afterwards.
 */
#include "tools/demogen/UnitFigures.h"

#include <algorithm>
#include <cmath>

namespace HV50::figures
{

bool InDisc(float u, float v, float cu, float cv, float r)
{
    return std::hypot(u - cu, v - cv) <= r;
}

bool InEllipse(float u, float v, float cu, float cv, float ru, float rv)
{
    // Dividing by the radii turns the ellipse into a unit circle, so neither radius may be zero.
    const float du = (u - cu) / ru;
    const float dv = (v - cv) / rv;
    return du * du + dv * dv <= 1.0f;
}

bool InRing(float u, float v, float cu, float cv, float inner, float outer)
{
    const float d = std::hypot(u - cu, v - cv);
    return d >= inner && d <= outer;
}

bool InBox(float u, float v, float left, float top, float right, float bottom)
{
    return u >= left && u <= right && v >= top && v <= bottom;
}

bool InBar(float u, float v, float au, float av, float bu, float bv, float half)
{
    const float du = bu - au;
    const float dv = bv - av;
    // This is the squared length, so the division below gives the nearest point as a share of the
    // segment. From (0, 0) to (0.5, 0), u = 0.6 gives 0.3 / 0.25 = 1.2, held to 1, and the
    // distance is measured from the end: the bar has round caps. A segment of no length becomes a
    // disc.
    const float length = du * du + dv * dv;
    const float t = length > 0.0f ? std::clamp(((u - au) * du + (v - av) * dv) / length, 0.0f, 1.0f) : 0.0f;
    return std::hypot(u - (au + t * du), v - (av + t * dv)) <= half;
}

bool InPolygon(float u, float v, std::initializer_list<std::pair<float, float>> corners)
{
    bool inside = false;
    // Starting from the last corner brings in the closing edge, so the list need not repeat its
    // first corner, but it must hold one.
    const std::pair<float, float>* previous = corners.end() - 1;
    for (const std::pair<float, float>& corner : corners)
    {
        // An edge counts only when its ends lie on different sides of v. That leaves out level
        // edges, whose height would make the division below one by zero.
        if ((corner.second > v) != (previous->second > v) &&
            u < (previous->first - corner.first) * (v - corner.second) / (previous->second - corner.second) +
                    corner.first)
            inside = !inside;
        previous = &corner;
    }
    return inside;
}

bool OnTick(float t, float step, float width)
{
    // The line begins at a multiple of step and runs forward from it: with step 0.25 and width
    // 0.02, t = 0.51 leaves 0.01 and is on the line, while 0.49 leaves 0.24 and is not.
    return std::fmod(t, step) < width;
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    std::uint32_t out = 0xff000000;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const float ca = static_cast<float>((a >> shift) & 0xff);
        const float cb = static_cast<float>((b >> shift) & 0xff);
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

void DrawOutlinedFigure(const Figure& figure, int width, int height, std::uint32_t fill, std::uint32_t edge,
                        std::vector<std::uint32_t>& pixels)
{
    constexpr int outline = 2;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    // The samples are complete before colouring starts, because the outline test looks at
    // neighbours to the right and below as well.
    std::vector<Cover> cover(pixels.size(), None);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cover[static_cast<std::size_t>(y) * width + x] =
                figure((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                       (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
    // A faint veil is no part of the outlined figure.
    const auto covered = [&](int x, int y)
    {
        // Outside the picture counts as uncovered, so a figure that runs to the picture's edge is
        // outlined there too.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        const Cover c = cover[static_cast<std::size_t>(y) * width + x];
        return c != None && c != Faint;
    };
    const std::uint32_t light = Mix(fill, 0xffffffff, 0.6f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Cover c = cover[static_cast<std::size_t>(y) * width + x];
            if (c == None)
                continue;
            if (c == Faint)
            {
                pixels[static_cast<std::size_t>(y) * width + x] = kFaintAlpha << 24 | (edge & 0xffffffu);
                continue;
            }
            bool border = false;
            // Looks only along the row and the column. In a run covering x = 10 to 19, far from
            // other borders, 10, 11, 18 and 19 take the edge colour.
            for (int d = 1; d <= outline && !border; ++d)
                border = !covered(x - d, y) || !covered(x + d, y) || !covered(x, y - d) || !covered(x, y + d);
            pixels[static_cast<std::size_t>(y) * width + x] = border || c == Detail ? edge : c == Fill ? fill : light;
        }
}

void CloseGaps(int width, int height, std::uint32_t edge, std::vector<std::uint32_t>& pixels)
{
    const auto at = [&](int x, int y) -> std::uint32_t& { return pixels[static_cast<std::size_t>(y) * width + x]; };
    // The first and last painted pixel of each row and of each column.
    std::vector<int> rowFirst(height, width), rowLast(height, -1), columnFirst(width, height), columnLast(width, -1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (IsPainted(at(x, y)))
            {
                // The scan goes right and down, so the last hit can simply overwrite the earlier
                // one. Unpainted rows and columns keep their starting values, which no position
                // can lie between.
                rowFirst[y] = std::min(rowFirst[y], x);
                rowLast[y] = x;
                columnFirst[x] = std::min(columnFirst[x], y);
                columnLast[x] = y;
            }
    // The extents are settled before any veil is written, and this alpha does not count as
    // painted, so a second run changes nothing more.
    const std::uint32_t veil = kFaintAlpha << 24 | (edge & 0xffffffu);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y) >> 24 == 0 &&
                ((rowFirst[y] < x && x < rowLast[y]) || (columnFirst[x] < y && y < columnLast[x])))
                at(x, y) = veil;
}

bool DrawNamedFigure(const std::map<std::string, Figure>& table, const std::string& name, int width, int height,
                     std::uint32_t fill, std::uint32_t edge, std::vector<std::uint32_t>& pixels)
{
    const auto figure = table.find(name);
    if (figure == table.end())
        return false;
    DrawOutlinedFigure(figure->second, width, height, fill, edge, pixels);
    return true;
}

} // namespace HV50::figures
