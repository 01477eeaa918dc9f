/*
 * Turns a text description into PNG files, one picture to a line. MakeLevelPictures parses the
 * line, draws glass and portrait with the functions here and passes other kinds to
 * DrawKindOfItsOwnFile, which tries the drawing functions of other files in turn. They share one
 * convention: an empty pixel vector means that nothing was drawn. A bad line or a failed write is
 * reported and counted, the remaining lines still run, and the count decides the return value.
 */
#include "tools/demogen/DemoLevelPictures.h"

#include "core/base/TString.h"
#include "core/render/PngCodec.h"
#include "tools/demogen/ChestLidPictures.h"
#include "tools/demogen/DemoBoardPictures.h"
#include "tools/demogen/DemoCandlePictures.h"
#include "tools/demogen/DemoFigurePictures.h"
#include "tools/demogen/DemoHintPictures.h"
#include "tools/demogen/GalleryPictures.h"
#include "tools/demogen/LampRoomShapes.h"
#include "tools/demogen/PictureGameShapes.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace HV50
{
namespace
{

constexpr std::uint32_t kOpaque = 0xff000000;
constexpr std::uint32_t kLead = kOpaque | 0x201a14;
constexpr std::uint32_t kMark = kOpaque | 0xfff4c0;

// BGRA words as the PNG writer takes them, from RGB.
std::uint32_t Colour(std::uint32_t rgb)
{
    return kOpaque | rgb;
}

// Multiplies red, green and blue by the factor and sets full alpha. The cap matters for factors
// above 1: 0xd9 is 217, and 217 * 1.19 gives 258, whose ninth bit would spill into the next
// channel.
std::uint32_t Scale(std::uint32_t colour, float factor)
{
    const auto channel = [&](int shift)
    { return static_cast<std::uint32_t>(std::min(255.0f, ((colour >> shift) & 0xffu) * factor)) << shift; };
    return kOpaque | channel(16) | channel(8) | channel(0);
}

// The pane's motif at (u, v) in 0..1 across the pane: true where the darker glass goes.
bool Motif(int pane, float u, float v)
{
    const float du = u - 0.5f;
    const float dv = v - 0.5f;
    // Glass picks the colour by the same remainder, so panes 0 and 9 share both motif and colour.
    switch (pane % 9)
    {
    case 0: return std::hypot(du, dv) < 0.28f;                              // disc
    case 1: return std::fabs(du) + std::fabs(dv) < 0.3f;                      // diamond
    case 2: return std::fabs(du) < 0.08f || std::fabs(dv) < 0.08f;            // cross
    case 3: return v > 0.25f && v < 0.75f && std::fabs(du) < (v - 0.25f) * 0.6f; // triangle
    case 4: { const float r = std::hypot(du, dv); return r > 0.18f && r < 0.3f; } // ring
    case 5: return std::fabs(du - dv) < 0.08f;                                // diagonal
    // u * 4 cuts the pane into four strips and the even ones are dark: 0 to 0.25 and 0.5 to 0.75.
    case 6: return static_cast<int>(u * 4) % 2 == 0 && v > 0.3f && v < 0.7f;  // bars
    case 7: return std::hypot(du, dv - 0.12f) < 0.18f || std::fabs(du) < 0.05f; // flower on a stem
    default: return std::fabs(du) < 0.25f && std::fabs(dv) < 0.12f;           // lintel
    }
}

// Finds each pixel's pane and its place inside it, then colours it. Needs columns from 1 to width
// and rows from 1 to height, which the caller checks; otherwise a division by zero would follow.
std::vector<std::uint32_t> Glass(int width, int height, int columns, int rows)
{
    static const std::uint32_t panes[] = {0x2a5caa, 0xb8322a, 0x2f8f4e, 0xd9a326, 0x7a3d9a,
                                          0x1f8a9a, 0xc4622d, 0x3c4fa8, 0x8a9a2a};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    const int paneWidth = width / columns;
    const int paneHeight = height / rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Pixels left over by the division go to the last pane: at width 100 with 3 columns a
            // pane is 33 wide, so x = 99 gives 3, is capped to 2, and its px of 33 falls in the
            // lead.
            const int column = std::min(x / paneWidth, columns - 1);
            const int row = std::min(y / paneHeight, rows - 1);
            // Panes are numbered down the columns: with 3 rows, column 1 and row 2 give pane 5.
            const int pane = column * rows + row;
            const int px = x - column * paneWidth;
            const int py = y - row * paneHeight;
            const float u = (px + 0.5f) / paneWidth;
            const float v = (py + 0.5f) / paneHeight;
            const std::uint32_t glass = Colour(panes[pane % 9]);
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
            // The order of the tests is the order of precedence: lead covers the mark, and the
            // mark covers the motif. A pane 6 pixels wide or less is all lead. At a pane width of
            // 60 the mark is the upper left corner where px + py stays below 12.
            if (px < 3 || py < 3 || px >= paneWidth - 3 || py >= paneHeight - 3)
                pixel = kLead;
            else if (px < paneWidth / 5 && py < paneHeight / 5 && px + py < paneWidth / 5)
                pixel = kMark;
            else if (Motif(pane, u, v))
                pixel = Scale(glass, 0.45f);
            else
                pixel = Scale(glass, 0.8f + 0.4f * v);
        }
    return pixels;
}

// Two ellipses on a dark ground, the head tested first. At height 100 the head spans 14 to 62 and
// the shoulders begin at 62; their centre at 102 lies below the picture, so only their upper part
// shows.
std::vector<std::uint32_t> Portrait(int width, int height, std::uint32_t colour)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, kOpaque | 0x1c1a24);
    const float cx = width / 2.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
            const float head = std::hypot((x - cx) / (width * 0.22f), (y - height * 0.38f) / (height * 0.24f));
            const float shoulders = std::hypot((x - cx) / (width * 0.42f), (y - height * 1.02f) / (height * 0.4f));
            if (head < 1.0f)
                pixel = kOpaque | 0xe8c4a0;
            else if (shoulders < 1.0f)
                pixel = Colour(colour);
        }
    return pixels;
}

// The kinds drawn by files of their own, tried in turn; the arguments are read afresh for each.
std::vector<std::uint32_t> DrawKindOfItsOwnFile(const std::string& kind, int width, int height,
                                                std::istringstream& words)
{
    // The place just after the kind, kept because a drawer may have read some words before it gave
    // up.
    const std::streampos arguments = words.tellg();
    // clear has to come first, since seekg does not move a stream whose last read failed.
    const auto rewind = [&] {
        words.clear();
        words.seekg(arguments);
    };
    std::vector<std::uint32_t> pixels = DrawHintPicture(kind, width, height, words);
    if (pixels.empty())
    {
        rewind();
        DrawBoardPicture(kind, words, width, height, pixels);
    }
    if (pixels.empty())
    {
        rewind();
        DrawPictureGamePicture(kind, words, width, height, pixels);
    }
    if (pixels.empty())
    {
        rewind();
        DrawOpeningChest(kind, words, width, height, pixels);
    }
    if (pixels.empty())
    {
        rewind();
        pixels = DrawFigurePicture(kind, width, height, words);
    }
    if (pixels.empty())
    {
        rewind();
        DrawGalleryPicture(kind, words, width, height, pixels);
    }
    if (pixels.empty())
    {
        rewind();
        pixels = DrawLampRoomPicture(kind, width, height, words);
    }
    // No rewind is needed, as the candle takes nothing from the stream.
    if (pixels.empty())
        pixels = DrawCandlePicture(kind, width, height);
    return pixels;
}

} // namespace

int MakeLevelPictures(const std::string& description, const std::string& folder)
{
    std::ifstream input(description);
    if (!input)
    {
        std::fprintf(stderr, "demogen: cannot read %s\n", description.c_str());
        return 1;
    }
    std::string line;
    int lineNumber = 0;
    int failures = 0;
    while (std::getline(input, line))
    {
        ++lineNumber;
        // Without a '#', find gives npos and substr keeps the whole line. Colours are therefore
        // written without a leading '#', which would cut them off.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string path, kind;
        int width = 0, height = 0;
        if (!(words >> path))
            continue;
        std::vector<std::uint32_t> pixels;
        // The kind is read last, so the stream stands at its arguments for the drawers. The size
        // limit holds a picture to 4096 * 4096 * 4 bytes, 64 MiB.
        const bool sized = static_cast<bool>(words >> width >> height >> kind) && width > 0 && height > 0 &&
                           width <= 4096 && height <= 4096 && path.find("..") == std::string::npos &&
                           path.front() != '/';
        if (sized && kind == "glass")
        {
            int columns = 0, rows = 0;
            if (words >> columns >> rows && columns > 0 && rows > 0 && columns <= width && rows <= height)
                pixels = Glass(width, height, columns, rows);
        }
        else if (sized && kind == "portrait")
        {
            std::string colour;
            // The length and digit tests run before stoul, which would throw on text that is not a
            // number.
            if (words >> colour && colour.size() == 6 &&
                colour.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
                pixels = Portrait(width, height, static_cast<std::uint32_t>(std::stoul(colour, nullptr, 16)));
        }
        else if (sized)
            pixels = DrawKindOfItsOwnFile(kind, width, height, words);
        // Bad sizes, bad arguments and unknown kinds all end here, since each leaves the pixels
        // empty.
        if (pixels.empty())
        {
            std::fprintf(stderr, "demogen: %s:%d: not a level picture line: %s\n", description.c_str(), lineNumber,
                         line.c_str());
            ++failures;
            continue;
        }
        // The path may name subfolders, so they are made before the picture is written.
        const std::filesystem::path file = std::filesystem::path(folder) / path;
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        const std::string target = "::" + file.string();
        if (!SavePng(TString(target.c_str()), reinterpret_cast<const std::uint8_t*>(pixels.data()),
                     static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                     static_cast<std::uint32_t>(width) * 4))
        {
            std::fprintf(stderr, "demogen: cannot write %s\n", target.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace HV50
