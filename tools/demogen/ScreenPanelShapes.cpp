/*
 * Paints whole dialog panels and screen backdrops pixel by pixel from two colours. The public
 * function checks the shape's name, sizes the buffer and hands it to one of three painters, which
 * write it row by row without bounds checks of their own. Each colour depends only on the pixel's
 * position, the picture's size and the two colours, so the same arguments give the same picture.
 */
#include "tools/demogen/ScreenPanelShapes.h"

#include "tools/demogen/UnitFigures.h"

#include <algorithm>
#include <cmath>

namespace HV50
{
namespace
{

using figures::Mix;

constexpr int kCorner = 16;
constexpr int kFrame = 4;

// How far the pixel lies inside the rounded rectangle's outline; negative outside it.
float InsideRounded(int x, int y, int width, int height)
{
    // Distances are measured from the pixel's centre, so the outline falls between pixels.
    const float px = static_cast<float>(x) + 0.5f;
    const float py = static_cast<float>(y) + 0.5f;
    // The nearest point of the rectangle inset by kCorner. std::clamp needs its bounds in order,
    // so both sides must be at least 32 pixels.
    const float cx = std::clamp(px, static_cast<float>(kCorner), static_cast<float>(width - kCorner));
    const float cy = std::clamp(py, static_cast<float>(kCorner), static_cast<float>(height - kCorner));
    // Unchanged by the clamp on either axis, the pixel is beside a straight side and the nearest
    // side counts. Otherwise it is in a corner: pixel (0, 0) lies about 21.9 from the centre (16,
    // 16), giving -5.9, outside.
    if (cx == px || cy == py)
        return std::min({px, py, static_cast<float>(width) - px, static_cast<float>(height) - py});
    return static_cast<float>(kCorner) - std::hypot(px - cx, py - cy);
}

void DrawPanel(int width, int height, std::uint32_t fill, std::uint32_t edge, std::vector<std::uint32_t>& pixels)
{
    const std::uint32_t bottom = Mix(fill, 0xff000000, 0.35f);
    const std::uint32_t line = Mix(edge, 0xffffffff, 0.45f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Along a straight side the depths run 0.5, 1.5 and so on: pixels 0 to 4 take the edge
            // colour, pixel 5 the light line, and the fill starts at pixel 6.
            const float depth = InsideRounded(x, y, width, height);
            std::uint32_t colour = 0;
            if (depth >= kFrame + 2)
                colour = Mix(fill, bottom, static_cast<float>(y) / static_cast<float>(height));
            else if (depth >= kFrame + 1)
                colour = line;
            else if (depth >= 0.0f)
                colour = edge;
            pixels[static_cast<std::size_t>(y) * width + x] = colour;
        }
}

void DrawPlanks(int width, int height, std::uint32_t fill, std::uint32_t edge, std::vector<std::uint32_t>& pixels)
{
    constexpr int board = 96;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int inBoard = x % board;
            const int boardNumber = x / board;
            std::uint32_t colour;
            if (inBoard < 3)
                colour = edge;
            else
            {
                // Each board a little lighter or darker than its neighbours, its grain wavy.
                const float shade = 0.08f * static_cast<float>((boardNumber * 5) % 3);
                // The inner sine bends the grain down the board, and the board number shifts its
                // phase so that the bends don't line up across seams.
                const float grain = std::sin(static_cast<float>(y) * 0.05f + static_cast<float>(inBoard) * 0.35f +
                                             3.0f * std::sin(static_cast<float>(y) * 0.011f + boardNumber));
                colour = Mix(fill, edge, shade + 0.12f * (grain + 1.0f));
            }
            // The corners fall into shadow, so the middle, where the board lies, reads first.
            const float dx = (static_cast<float>(x) / width - 0.5f) * 2.0f;
            const float dy = (static_cast<float>(y) / height - 0.5f) * 2.0f;
            // Nothing darkens until the squared distance passes 0.4; the middle of a side gets
            // about 0.21 and a corner about 0.56.
            const float shadow = std::clamp((dx * dx + dy * dy - 0.4f) * 0.35f, 0.0f, 0.6f);
            pixels[static_cast<std::size_t>(y) * width + x] = Mix(colour, 0xff000000, shadow);
        }
}

void DrawDawnSea(int width, int height, std::uint32_t fill, std::uint32_t edge, std::vector<std::uint32_t>& pixels)
{
    const float horizon = static_cast<float>(height) * 0.62f;
    const float sunX = static_cast<float>(width) * 0.5f;
    const float sunRadius = static_cast<float>(height) * 0.09f;
    const std::uint32_t sun = Mix(edge, 0xfffff0c0, 0.7f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            std::uint32_t colour;
            if (fy < horizon)
            {
                colour = Mix(fill, edge, fy / horizon);
                // The sun is centred on the horizon and drawn only in this sky branch, so just its
                // upper half shows. Its glow fades out at three radii.
                const float distance = std::hypot(fx - sunX, fy - horizon);
                if (distance < sunRadius)
                    colour = sun;
                else if (distance < sunRadius * 3.0f)
                    colour = Mix(sun, colour, (distance - sunRadius) / (sunRadius * 2.0f));
            }
            else
            {
                // The sea darkens towards the shore; the sun's path glitters on it in short strokes.
                const float depth = (fy - horizon) / (static_cast<float>(height) - horizon);
                colour = Mix(Mix(edge, fill, 0.55f), 0xff101828, depth);
                // The path's half-width grows from one sun radius at the horizon towards four at
                // the bottom; 1 marks its border, where the strokes have faded into the sea.
                const float path = std::fabs(fx - sunX) / (sunRadius * (1.0f + 3.0f * depth));
                // Strokes fill two rows in nine, with every third 23-pixel block left out; the gap
                // moves one block along with each band.
                const bool stroke = (y % 9) < 2 && ((x / 23 + y / 9) % 3) != 0;
                if (path < 1.0f && stroke)
                    colour = Mix(sun, colour, path);
            }
            pixels[static_cast<std::size_t>(y) * width + x] = colour;
        }
}

} // namespace

bool DrawScreenPanelShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                          std::vector<std::uint32_t>& pixels)
{
    // An unknown name returns before the buffer is touched. A name added here needs its own branch
    // below, as the last else draws the sea for whatever remains.
    if (shape != "panel" && shape != "planks" && shape != "dawnsea")
        return false;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    if (shape == "panel")
        DrawPanel(width, height, fill, edge, pixels);
    else if (shape == "planks")
        DrawPlanks(width, height, fill, edge, pixels);
    else
        DrawDawnSea(width, height, fill, edge, pixels);
    return true;
}

} // namespace HV50
