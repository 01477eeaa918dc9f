// Draws the demo game's pictures from a text description and writes them as PNG files; with
// "sounds" first, makes the demo's sounds instead (tools/demogen/DemoSounds.h).
//
//   demogen <description> <output folder>
//   demogen sounds <description> <output folder>
//   demogen levels <description> <output folder>   (tools/demogen/DemoLevelPictures.h)
//
//   demogen scenes <description folder> <asset folder>
//
// Each line of the description names one picture: "file width height shape fill edge", the
// colours as six hexadecimal digits (RRGGBB), "#" starting a comment; the shapes are those of
// tools/demogen/DemoShapes.h. The scenes are described in tools/demogen/LayeredScenes.h.
// The output is the same for the same description, so the build may run it at any time.

#include "core/base/TString.h"
#include "core/render/PngCodec.h"
#include "tools/demogen/DemoLevelPictures.h"
#include "tools/demogen/DemoShapes.h"
#include "tools/demogen/DemoSounds.h"
#include "tools/demogen/LayeredScenes.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "sounds")
        return HV50::MakeSounds(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "levels")
        return HV50::MakeLevelPictures(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "scenes")
        return HV50::MakeLayeredScenes(argv[2], argv[3]);
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: demogen [sounds|levels|scenes] <description> <output folder>\n");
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
                          HV50::ParseDemoColour(fillText, fill) && HV50::ParseDemoColour(edgeText, edge) &&
                          file.find("..") == std::string::npos && file.find('/') == std::string::npos;
        std::vector<std::uint32_t> pixels;
        if (read)
            known = HV50::DrawDemoShape(shape, width, height, fill, edge, pixels);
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
