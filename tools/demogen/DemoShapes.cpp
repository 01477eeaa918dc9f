/*
 * Turns a shape's name, a size and two colours into rows of pixels. DrawDemoShape offers the name
 * to a chain of more specialised drawing functions and, when none of them draws it, picks a colour
 * for each pixel from its position alone. ParseDemoColour makes colours in the same layout, where
 * a zero word is a transparent pixel.
 */
#include "tools/demogen/DemoShapes.h"

#include "tools/demogen/ClutterShapes.h"
#include "tools/demogen/CursorShapes.h"
#include "tools/demogen/FindObjectShapes.h"
#include "tools/demogen/FlagsShapes.h"
#include "tools/demogen/GalleryPictures.h"
#include "tools/demogen/HallShapes.h"
#include "tools/demogen/HarbourShapes.h"
#include "tools/demogen/HintShapes.h"
#include "tools/demogen/LampRoomShapes.h"
#include "tools/demogen/MenuShapes.h"
#include "tools/demogen/PictureGameShapes.h"
#include "tools/demogen/ScreenPanelShapes.h"
#include "tools/demogen/StormShapes.h"

#include <algorithm>
#include <cmath>

namespace HV50
{

namespace
{

constexpr std::uint32_t Opaque = 0xff000000;
// Width in pixels of the box's border and of the disc's rim.
constexpr int Edge = 2;

} // namespace

bool ParseDemoColour(const std::string& text, std::uint32_t& colour)
{
    // The digits are checked first because stoul also takes leading blanks, a sign or 0x, and
    // throws when it finds no number. Six digits fill only the low 24 bits, so ff8000 becomes
    // 0xffff8000.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    colour = Opaque | static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
    return true;
}

bool DrawDemoShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                   std::vector<std::uint32_t>& pixels)
{
    // The first function to return true ends the chain, so the order decides who draws a name that
    // two of them know.
    if (DrawScreenPanelShape(shape, width, height, fill, edge, pixels) ||
        DrawHarbourShape(shape, width, height, fill, edge, pixels) ||
        DrawPictureGameShape(shape, width, height, fill, edge, pixels) ||
        DrawHallShape(shape, width, height, fill, edge, pixels) ||
        DrawHintShape(shape, width, height, fill, edge, pixels) ||
        DrawGalleryShape(shape, width, height, pixels) ||
        DrawLampRoomShape(shape, width, height, fill, edge, pixels) ||
        DrawMenuShape(shape, width, height, fill, edge, pixels) ||
        DrawStormShape(shape, width, height, fill, edge, pixels) ||
        DrawCursorShape(shape, width, height, fill, edge, pixels) ||
        DrawFlagsShape(shape, width, height, fill, edge, pixels) ||
        DrawFindObjectShape(shape, width, height, fill, edge, pixels) ||
        DrawClutterShape(shape, width, height, fill, edge, pixels))
        return true;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    // Pixels count from 0, so a width of 4 puts the centre at 1.5 and keeps the circles symmetric.
    const float cx = (static_cast<float>(width) - 1.0f) / 2.0f;
    const float cy = (static_cast<float>(height) - 1.0f) / 2.0f;
    const float radius = static_cast<float>(std::min(width, height)) / 2.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
            const float distance = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
            // Integer division cuts the bands: at height 10, rows 4 to 6 give 1 and take the edge
            // colour. The halves compare x / width with y / height by cross-multiplying, so the
            // diagonal runs corner to corner in oblong pictures too.
            if (shape == "box")
                pixel = x < Edge || y < Edge || x >= width - Edge || y >= height - Edge ? edge : fill;
            else if (shape == "disc")
                pixel = distance > radius ? 0 : distance > radius - Edge ? edge : fill;
            else if (shape == "mask")
                pixel = distance > radius ? edge : fill;
            else if (shape == "stripes")
                pixel = ((x + y) / 8) % 2 ? edge : fill;
            else if (shape == "bands")
                pixel = y * 3 / height == 1 ? edge : fill;
            else if (shape == "cross")
                pixel = std::abs(x - width / 3) < width / 8 || std::abs(y - height / 2) < height / 8 ? edge : fill;
            else if (shape == "halves")
                pixel = x * height < y * width ? edge : fill;
            else if (shape == "quarters")
                pixel = (x < width / 2) == (y < height / 2) ? fill : edge;
            else if (shape == "ring")
                pixel = distance > radius ? 0 : distance > radius / 2 ? edge : fill;
            else
                return false;
        }
    return true;
}

} // namespace HV50
