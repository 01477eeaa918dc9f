// Draws the demo game's pictures from a text description and writes them as PNG files; with
// "sounds" first, makes the demo's sounds instead (tools/demogen/DemoSounds.h).
//
//   demogen <description> <output folder>
//   demogen sounds <description> <output folder>
//   demogen levels <description> <output folder>   (tools/demogen/DemoLevelPictures.h)
//
// Each line of the description names one picture: "file width height shape fill edge", the
// colours as six hexadecimal digits (RRGGBB), "#" starting a comment. Shapes:
//   box     filled rectangle with a two-pixel edge
//   disc    filled circle with a two-pixel edge, transparent outside
//   mask    the disc in the fill colour on the edge colour, opaque everywhere (button masks)
//   stripes diagonal stripes of the two colours
// The output is the same for the same description, so the build may run it at any time.

#include "core/base/TString.h"
#include "core/render/PngCodec.h"
#include "tools/demogen/DemoLevelPictures.h"
#include "tools/demogen/DemoSounds.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr std::uint32_t Opaque = 0xff000000;
constexpr int Edge = 2;

bool ParseColour(const std::string& text, std::uint32_t& colour)
{
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    colour = Opaque | static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
    return true;
}

// BGRA words, row by row.
std::vector<std::uint32_t> Draw(const std::string& shape, int width, int height, std::uint32_t fill,
                                std::uint32_t edge, bool& known)
{
    known = true;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    const float cx = (static_cast<float>(width) - 1.0f) / 2.0f;
    const float cy = (static_cast<float>(height) - 1.0f) / 2.0f;
    const float radius = static_cast<float>(std::min(width, height)) / 2.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
            const float distance = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
            if (shape == "box")
            {
                const bool border = x < Edge || y < Edge || x >= width - Edge || y >= height - Edge;
                pixel = border ? edge : fill;
            }
            else if (shape == "disc")
            {
                pixel = distance > radius ? 0 : distance > radius - Edge ? edge : fill;
            }
            else if (shape == "mask")
            {
                pixel = distance > radius ? edge : fill;
            }
            else if (shape == "stripes")
            {
                pixel = ((x + y) / 8) % 2 ? edge : fill;
            }
            else
            {
                known = false;
                return pixels;
            }
        }
    return pixels;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "sounds")
        return HV50::MakeSounds(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "levels")
        return HV50::MakeLevelPictures(argv[2], argv[3]);
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: demogen [sounds|levels] <description> <output folder>\n");
        return 2;
    }
    std::ifstream description(argv[1]);
    if (!description)
    {
        std::fprintf(stderr, "demogen: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string folder = argv[2];
    std::string line;
    int lineNumber = 0;
    int failures = 0;
    while (std::getline(description, line))
    {
        ++lineNumber;
        const std::string content = line.substr(0, line.find('#'));
        std::istringstream words(content);
        std::string file, shape, fillText, edgeText;
        int width = 0, height = 0;
        if (!(words >> file))
            continue;
        std::uint32_t fill = 0, edge = 0;
        bool known = false;
        const bool read = static_cast<bool>(words >> width >> height >> shape >> fillText >> edgeText) &&
                          width > 0 && height > 0 && width <= 4096 && height <= 4096 &&
                          ParseColour(fillText, fill) && ParseColour(edgeText, edge) &&
                          file.find("..") == std::string::npos && file.find('/') == std::string::npos;
        std::vector<std::uint32_t> pixels;
        if (read)
            pixels = Draw(shape, width, height, fill, edge, known);
        if (!read || !known)
        {
            std::fprintf(stderr, "demogen: %s:%d: not a picture line: %s\n", argv[1], lineNumber,
                         line.c_str());
            ++failures;
            continue;
        }
        // "::" marks a plain path for the engine's file layer.
        const std::string path = "::" + folder + "/" + file;
        if (!HV50::SavePng(HV50::TString(path.c_str()), reinterpret_cast<const std::uint8_t*>(pixels.data()),
                           static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                           static_cast<std::uint32_t>(width) * 4))
        {
            std::fprintf(stderr, "demogen: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
