#include "tools/demogen/DemoBoardPictures.h"

#include <algorithm>
#include <cmath>

namespace HV50
{
namespace
{

constexpr std::uint32_t kOpaque = 0xff000000;
constexpr float kPi = 3.14159265f;

std::uint32_t Shade(std::uint32_t rgb, float factor)
{
    const auto channel = [&](int shift)
    { return static_cast<std::uint32_t>(std::clamp(((rgb >> shift) & 0xffu) * factor, 0.0f, 255.0f)) << shift; };
    return kOpaque | channel(16) | channel(8) | channel(0);
}

// Three by five pixel glyphs, one row of three bits each from the top.
const std::uint8_t* Glyph(char c)
{
    static const std::uint8_t digits[10][5] = {
        {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
        {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
    };
    static const std::uint8_t letters[8][5] = {
        {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6},
        {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4}, {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5},
    };
    if (c >= '0' && c <= '9')
        return digits[c - '0'];
    if (c >= 'A' && c <= 'H')
        return letters[c - 'A'];
    return nullptr;
}

class Canvas
{
public:
    Canvas(int width, int height, std::vector<std::uint32_t>& pixels) : width(width), height(height), pixels(pixels)
    {
        pixels.assign(static_cast<std::size_t>(width) * height, kOpaque);
    }
    void Set(int x, int y, std::uint32_t colour)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<std::size_t>(y) * width + x] = colour;
    }
    template <typename Paint> void Fill(Paint paint)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] = paint(x, y);
    }
    // The text centred on (cx, cy), each glyph pixel a square of the scale.
    void Text(const std::string& text, int cx, int cy, int scale, std::uint32_t colour)
    {
        const int textWidth = static_cast<int>(text.size()) * 4 * scale - scale;
        int left = cx - textWidth / 2;
        const int top = cy - 5 * scale / 2;
        for (const char c : text)
        {
            if (const std::uint8_t* rows = Glyph(c))
                for (int row = 0; row < 5; ++row)
                    for (int column = 0; column < 3; ++column)
                        if (rows[row] & (4 >> column))
                            for (int dy = 0; dy < scale; ++dy)
                                for (int dx = 0; dx < scale; ++dx)
                                    Set(left + column * scale + dx, top + row * scale + dy, colour);
            left += 4 * scale;
        }
    }

    int width;
    int height;
    std::vector<std::uint32_t>& pixels;
};

void Beach(Canvas& canvas)
{
    const int horizon = canvas.height * 3 / 10;
    const int shore = canvas.height * 9 / 20;
    canvas.Fill(
        [&](int x, int y)
        {
            if (y < horizon)
                return Shade(0x8cc8f0, 0.8f + 0.3f * y / horizon);
            const float wave = 6.0f * std::sin(x * 0.03f + y * 0.2f);
            if (y < shore + wave)
                return (y + x / 7) % 23 == 0 ? Shade(0xe8f4ff, 1.0f) : Shade(0x2a7ab0, 0.8f + 0.4f * (y - horizon) / (shore - horizon));
            // Sand with a scatter of darker grains.
            const bool grain = ((x * 7919 + y * 104729) % 97) == 0;
            return Shade(0xe6cf98, grain ? 0.7f : 0.9f + 0.1f * std::sin(x * 0.01f + y * 0.02f));
        });
}

// Match-three piece n (1 to 5) on a sand tile.
bool SeaPiece(Canvas& canvas, int piece)
{
    const float size = static_cast<float>(std::min(canvas.width, canvas.height));
    const float cx = canvas.width / 2.0f;
    const float cy = canvas.height / 2.0f;
    canvas.Fill(
        [&](int x, int y)
        {
            const float u = (x + 0.5f - cx) / size;
            const float v = (y + 0.5f - cy) / size;
            const float r = std::hypot(u, v);
            const float angle = std::atan2(v, u);
            const bool edge = x < 2 || y < 2 || x >= canvas.width - 2 || y >= canvas.height - 2;
            std::uint32_t colour = edge ? Shade(0xb89c64, 1.0f) : Shade(0xf0e0b8, 1.0f);
            switch (piece)
            {
            case 1: // A scallop shell: a fan with ribs above a small hinge.
                if (v < 0.12f && r < 0.4f && v > -0.34f && std::fabs(u) < 0.42f * (0.4f - v))
                    colour = std::fmod(angle + kPi, 0.35f) < 0.08f ? Shade(0xc0504a, 1.0f) : Shade(0xf08c7a, 1.0f);
                else if (v >= 0.12f && v < 0.24f && std::fabs(u) < 0.1f)
                    colour = Shade(0xc0504a, 1.0f);
                break;
            case 2: // A five-armed starfish.
                if (r < 0.42f * (0.42f + 0.58f * std::pow(0.5f + 0.5f * std::cos(5.0f * (angle + kPi / 2)), 1.5f)))
                    colour = ((x + y) % 5 == 0) ? Shade(0xb05a10, 1.0f) : Shade(0xf09030, 1.0f);
                break;
            case 3: // A smooth grey pebble with a light spot.
                if (std::hypot(u / 0.4f, v / 0.28f) < 1.0f)
                    colour = std::hypot(u + 0.12f, v + 0.08f) < 0.08f ? Shade(0xe0e0e0, 1.0f) : Shade(0x7c7c84, 1.0f);
                break;
            case 4: // A crab: a round body, two claws and legs.
            {
                const bool body = std::hypot(u / 0.26f, (v - 0.04f) / 0.18f) < 1.0f;
                const bool claws = std::hypot(std::fabs(u) - 0.3f, v + 0.22f) < 0.1f;
                const bool legs = std::fabs(u) > 0.22f && std::fabs(u) < 0.44f && v > 0.0f && v < 0.24f &&
                                  static_cast<int>((v + 1.0f) * 40) % 3 == 0;
                const bool eyes = std::hypot(std::fabs(u) - 0.08f, v + 0.1f) < 0.03f;
                if (eyes)
                    colour = Shade(0x101010, 1.0f);
                else if (body || claws || legs)
                    colour = Shade(0xd03020, 1.0f);
                break;
            }
            default: // A frosted green piece of sea glass: a hexagon with a pale facet.
                if (std::max(std::fabs(u) * 0.866f + std::fabs(v) * 0.5f, std::fabs(v)) < 0.32f)
                    colour = (u < -0.05f && v < 0.0f) ? Shade(0xb8f0d0, 1.0f) : Shade(0x3aa878, 1.0f);
                break;
            }
            return colour;
        });
    return piece >= 1 && piece <= 5;
}

void CarvedDoor(Canvas& canvas, int columns, int rows)
{
    const int panelWidth = canvas.width / columns;
    const int panelHeight = canvas.height / rows;
    canvas.Fill(
        [&](int x, int y)
        {
            const int column = std::min(x / panelWidth, columns - 1);
            const int row = std::min(y / panelHeight, rows - 1);
            const int px = x - column * panelWidth;
            const int py = y - row * panelHeight;
            const float grain = 0.85f + 0.15f * std::sin(x * 0.05f + 3.0f * std::sin(y * 0.02f + column));
            const bool plain = column == columns - 1 && row == rows - 1;
            const int inset = std::min(panelWidth, panelHeight) / 8;
            const bool frame = px < inset || py < inset || px >= panelWidth - inset || py >= panelHeight - inset;
            const bool bevel = !frame && (px < inset + 4 || py < inset + 4);
            if (plain || frame)
                return Shade(0x8a5a30, grain);
            return Shade(0x6e4424, bevel ? grain * 0.7f : grain);
        });
    const int scale = std::max(2, std::min(panelWidth, panelHeight) / 12);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            if (column == columns - 1 && row == rows - 1)
                continue;
            const int cx = column * panelWidth + panelWidth / 2;
            const int cy = row * panelHeight + panelHeight / 2;
            const std::string number = std::to_string(row * columns + column + 1);
            canvas.Text(number, cx + scale / 2, cy + scale / 2, scale, Shade(0x2a180a, 1.0f));
            canvas.Text(number, cx, cy, scale, Shade(0xd8b070, 1.0f));
        }
}

void SeaChart(Canvas& canvas, int columns, int rows)
{
    const float w = static_cast<float>(canvas.width);
    const float h = static_cast<float>(canvas.height);
    const float roseX = w * 0.3f;
    const float roseY = h * 0.62f;
    const float roseR = std::min(w, h) * 0.16f;
    canvas.Fill(
        [&](int x, int y)
        {
            const float coast = w * (0.62f + 0.12f * std::sin(y * 0.018f) + 0.05f * std::sin(y * 0.061f + 1.0f));
            const float dx = x - roseX;
            const float dy = y - roseY;
            const float r = std::hypot(dx, dy);
            const float angle = std::atan2(dy, dx);
            // The rose: a ring around a four-pointed star.
            const float star = roseR * (0.25f + 0.75f * std::pow(std::fabs(std::cos(2.0f * angle)), 6.0f));
            if (r < star)
                return std::fmod(angle + 2 * kPi, kPi / 2) < kPi / 4 ? Shade(0x8a2a20, 1.0f) : Shade(0x2a2a40, 1.0f);
            if (std::fabs(r - roseR) < 2.0f)
                return Shade(0x2a2a40, 1.0f);
            if (std::fabs(x - coast) < 2.0f)
                return Shade(0x5a3a1a, 1.0f);
            if (x > coast)
                return Shade(0xc8b070, 0.9f + 0.1f * std::sin(x * 0.05f) * std::sin(y * 0.07f));
            // Depth lines follow the coast out to sea.
            const bool depth = std::fmod(coast - x, 36.0f) < 1.5f;
            return depth ? Shade(0x6a9ab0, 1.0f) : Shade(0xa8d0d8, 0.95f + 0.05f * std::sin(y * 0.03f));
        });
    const int cellWidth = canvas.width / columns;
    const int cellHeight = canvas.height / rows;
    for (int x = 0; x < canvas.width; ++x)
        for (int row = 1; row < rows; ++row)
            if (x % 6 < 3)
                canvas.Set(x, row * cellHeight, Shade(0x40404a, 1.0f));
    for (int y = 0; y < canvas.height; ++y)
        for (int column = 1; column < columns; ++column)
            if (y % 6 < 3)
                canvas.Set(column * cellWidth, y, Shade(0x40404a, 1.0f));
    const int scale = std::max(2, std::min(cellWidth, cellHeight) / 24);
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
        {
            const std::string label = std::string(1, static_cast<char>('A' + column % 8)) + std::to_string(row + 1);
            canvas.Text(label, column * cellWidth + 6 * scale, row * cellHeight + 5 * scale, scale,
                        Shade(0x202030, 1.0f));
        }
}

} // namespace

bool DrawBoardPicture(const std::string& kind, std::istream& arguments, int width, int height,
                      std::vector<std::uint32_t>& pixels)
{
    std::vector<std::uint32_t> drawn;
    Canvas canvas(width, height, drawn);
    int first = 0, second = 0;
    if (kind == "beach")
        Beach(canvas);
    else if (kind == "seapiece")
    {
        if (!(arguments >> first) || !SeaPiece(canvas, first))
            return false;
    }
    else if (kind == "carveddoor" || kind == "seachart")
    {
        if (!(arguments >> first >> second) || first < 1 || second < 1 || first > 8 || second > 9 ||
            first > width || second > height)
            return false;
        if (kind == "carveddoor")
            CarvedDoor(canvas, first, second);
        else
            SeaChart(canvas, first, second);
    }
    else
        return false;
    pixels = std::move(drawn);
    return true;
}

} // namespace HV50
