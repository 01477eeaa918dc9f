/*
 * Turns a shape name and two colours into pixels, either one figure over the whole picture or,
 * through Swing, a strip of frames that narrow step by step; an empty vector stands for failure
 * throughout.
 */
#include "tools/demogen/DemoFigurePictures.h"

#include "tools/demogen/DemoShapes.h"

#include <cmath>

namespace HV50
{
namespace
{

// Draws the shape once at frame size and squeezes copies of it against the left edge of their
// frames. Columns left over by the division stay transparent, as 2 do with width 302 and 3 frames.
std::vector<std::uint32_t> Swing(int frames, const std::string& shape, int width, int height, std::uint32_t fill,
                                 std::uint32_t edge)
{
    const int frameWidth = width / frames;
    std::vector<std::uint32_t> whole;
    if (frameWidth <= 0 || !DrawDemoShape(shape, frameWidth, height, fill, edge, whole))
        return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    for (int frame = 0; frame < frames; ++frame)
    {
        // The width the turned shape shows: cos of its angle, from flat to edge-on.
        const float angle = frames > 1 ? 1.5707963f * static_cast<float>(frame) / static_cast<float>(frames - 1) : 0;
        // With 3 frames of 100 pixels the shown widths are 100, 71 and 0; at 0 the x loop does not
        // run, so nothing is divided by zero.
        const int shown = static_cast<int>(std::lround(static_cast<float>(frameWidth) * std::cos(angle)));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < shown; ++x)
            {
                const int source = x * frameWidth / shown;
                pixels[static_cast<std::size_t>(y) * width + frame * frameWidth + x] =
                    whole[static_cast<std::size_t>(y) * frameWidth + source];
            }
    }
    return pixels;
}

} // namespace

std::vector<std::uint32_t> DrawFigurePicture(const std::string& kind, int width, int height, std::istream& words)
{
    std::string shape, first, second;
    std::uint32_t fill = 0, edge = 0;
    int frames = 1;
    if (kind != "figure" && kind != "swing")
        return {};
    // Capping frames at width keeps a frame at least one pixel wide.
    if (kind == "swing" && !(words >> frames && frames > 0 && frames <= width))
        return {};
    if (!(words >> shape >> first >> second) || !ParseDemoColour(first, fill) || !ParseDemoColour(second, edge))
        return {};
    if (kind == "swing")
        return Swing(frames, shape, width, height, fill, edge);
    std::vector<std::uint32_t> pixels;
    if (!DrawDemoShape(shape, width, height, fill, edge, pixels))
        return {};
    return pixels;
}

} // namespace HV50
