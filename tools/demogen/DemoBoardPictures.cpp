/*
 * Paints four kinds of board picture by formula, one pixel at a time. The entry function at the
 * end picks a painter by the kind's name and gives it a canvas over a local buffer, which reaches
 * the caller only on success. Each painter hands Fill a function from position to colour; in it
 * the first test that returns, or the last assignment, decides the pixel, so the order of tests is
 * the order of layers. Only the door draws again on top of its fill, to add numbers.
 */
#include "tools/demogen/DemoBoardPictures.h"

#include "tools/demogen/UnitFigures.h"

#include <algorithm>
#include <cmath>

namespace HV50
{
namespace
{

constexpr std::uint32_t kOpaque = 0xff000000;
constexpr float kPi = 3.14159265f;

// Scales each channel by the factor and forces full opacity, ignoring any alpha passed in:
// 0x8a5a30 at 0.5 gives 0xff452d18.
std::uint32_t Shade(std::uint32_t rgb, float factor)
{
    // The clamp comes before the shift because a channel above 255 would spill into its neighbour,
    // and a negative one does not convert to unsigned.
    const auto channel = [&](int shift)
    { return static_cast<std::uint32_t>(std::clamp(((rgb >> shift) & 0xffu) * factor, 0.0f, 255.0f)) << shift; };
    return kOpaque | channel(16) | channel(8) | channel(0);
}

// Three by five pixel digits, one row of three bits each from the top.
const std::uint8_t* Glyph(char c)
{
    // Static, so the pointer handed out stays valid after the return.
    static const std::uint8_t digits[10][5] = {
        {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
        {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
    };
    if (c >= '0' && c <= '9')
        return digits[c - '0'];
    // Text leaves a blank cell for a character without a glyph.
    return nullptr;
}

// Holds a reference to the pixel vector, not a copy, so the vector must outlive the canvas and
// keep its size while anything draws.
class Canvas
{
public:
    Canvas(int width, int height, std::vector<std::uint32_t>& pixels) : width(width), height(height), pixels(pixels)
    {
        pixels.assign(static_cast<std::size_t>(width) * height, kOpaque);
    }
    void Set(int x, int y, std::uint32_t colour)
    {
        // Glyphs may hang over the border, so pixels outside are dropped; without the test a
        // negative x would land in the row above.
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<std::size_t>(y) * width + x] = colour;
    }
    // Calls paint once for each pixel, row by row, and overwrites what was there, so anything
    // drawn on top has to come after it.
    template <typename Paint> void Fill(Paint paint)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] = paint(x, y);
    }
    // The text centred on (cx, cy), each glyph pixel a square of the scale.
    void Text(const std::string& text, int cx, int cy, int scale, std::uint32_t colour)
    {
        // A glyph takes three columns and a gap of one, and the gap after the last is taken off:
        // "12" at scale 2 is 2 * 8 - 2 = 14 pixels wide.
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
    // Integer fractions of the height: at 600 the sky ends at row 180 and the water at about row
    // 270, give or take the six pixels of the wave.
    const int horizon = canvas.height * 3 / 10;
    const int shore = canvas.height * 9 / 20;
    canvas.Fill(
        [&](int x, int y)
        {
            // The evening sky, deep blue overhead, where the level's title and the tide stand
            // in gold, and pale down at the horizon.
            if (y < horizon)
                return figures::Mix(0xff1e3460, 0xff8cc8f0, std::pow(static_cast<float>(y) / horizon, 1.5f));
            const float wave = 6.0f * std::sin(x * 0.03f + y * 0.2f);
            // The pale streaks climb one row every seven columns and repeat every 23 rows.
            // Multiplying by 0.4f before dividing keeps the division in floats; with integers the
            // shading would not grow smoothly. At height 600, row 225 gets 0.8 + 0.4 * 45 / 90 =
            // 1.0.
            if (y < shore + wave)
                return (y + x / 7) % 23 == 0 ? Shade(0xe8f4ff, 1.0f) : Shade(0x2a7ab0, 0.8f + 0.4f * (y - horizon) / (shore - horizon));
            // Sand with a scatter of darker grains.
            const bool grain = ((x * 7919 + y * 104729) % 97) == 0;
            // The grains come from the position alone, so they fall alike in every run: one in 97
            // pixels along a row, as 7919 is no multiple of the prime 97.
            return Shade(0xe6cf98, grain ? 0.7f : 0.9f + 0.1f * std::sin(x * 0.01f + y * 0.02f));
        });
}

// Match-three piece n (1 to 5) on a sand tile.
bool SeaPiece(Canvas& canvas, int piece)
{
    // Lengths below are fractions of the shorter side measured from the middle, so figures keep
    // their proportions on a tile that is not square.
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
                // The fan widens upwards, from a half width of 0.13 at v = 0.1 to 0.29 at v =
                // -0.3, and the radius rounds its top. Adding pi keeps fmod's argument from going
                // negative; otherwise the whole upper half would pass as rib.
                if (v < 0.12f && r < 0.4f && v > -0.34f && std::fabs(u) < 0.42f * (0.4f - v))
                    colour = std::fmod(angle + kPi, 0.35f) < 0.08f ? Shade(0xc0504a, 1.0f) : Shade(0xf08c7a, 1.0f);
                else if (v >= 0.12f && v < 0.24f && std::fabs(u) < 0.1f)
                    colour = Shade(0xc0504a, 1.0f);
                break;
            case 2: // A five-armed starfish.
                // The outline runs from 0.42 at the arm tips to about 0.18 between them, and the
                // quarter turn added to the angle points one arm straight up. The power's base
                // stays between 0 and 1, as a fractional exponent needs.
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
                // Slices 0.025 high, one in three filled: between v = 0 and 0.24 the slice numbers
                // 42, 45 and 48 qualify, which makes three legs a side.
                const bool legs = std::fabs(u) > 0.22f && std::fabs(u) < 0.44f && v > 0.0f && v < 0.24f &&
                                  static_cast<int>((v + 1.0f) * 40) % 3 == 0;
                const bool eyes = std::hypot(std::fabs(u) - 0.08f, v + 0.1f) < 0.03f;
                // The eyes lie within the body, so they must be tested first or the red would
                // cover them.
                if (eyes)
                    colour = Shade(0x101010, 1.0f);
                else if (body || claws || legs)
                    colour = Shade(0xd03020, 1.0f);
                break;
            }
            // Numbers outside 1 to 5 are painted here too, but the result below rejects them and
            // the caller drops the drawing.
            default: // A frosted green piece of sea glass: a hexagon with a pale facet.
                if (std::max(std::fabs(u) * 0.866f + std::fabs(v) * 0.5f, std::fabs(v)) < 0.32f)
                    colour = (u < -0.05f && v < 0.0f) ? Shade(0xb8f0d0, 1.0f) : Shade(0x3aa878, 1.0f);
                break;
            }
            return colour;
        });
    return piece >= 1 && piece <= 5;
}

// Needs at least one column and row, and no more of them than the canvas has pixels that way, or a
// panel size of 0 would be divided by; the entry function checks this.
void CarvedDoor(Canvas& canvas, int columns, int rows)
{
    const int panelWidth = canvas.width / columns;
    const int panelHeight = canvas.height / rows;
    canvas.Fill(
        [&](int x, int y)
        {
            // The division can leave spare pixels at the right and foot, which join the last
            // panel: 100 pixels in 3 columns make panels of 33, and x = 99 would otherwise be
            // column 3.
            const int column = std::min(x / panelWidth, columns - 1);
            const int row = std::min(y / panelHeight, rows - 1);
            const int px = x - column * panelWidth;
            const int py = y - row * panelHeight;
            const float grain = 0.85f + 0.15f * std::sin(x * 0.05f + 3.0f * std::sin(y * 0.02f + column));
            // The last panel gets neither frame nor number and shares the frame's wood colour.
            const bool plain = column == columns - 1 && row == rows - 1;
            const int inset = std::min(panelWidth, panelHeight) / 8;
            const bool frame = px < inset || py < inset || px >= panelWidth - inset || py >= panelHeight - inset;
            // A darker strip of four pixels along the top and left makes the panel look sunk.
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
            // The dark copy, half a glyph pixel down and right, goes first; in the other order it
            // would cover the light face.
            canvas.Text(number, cx + scale / 2, cy + scale / 2, scale, Shade(0x2a180a, 1.0f));
            canvas.Text(number, cx, cy, scale, Shade(0xd8b070, 1.0f));
        }
}

// An old sea chart: the coast with its headland and lighthouse to the east, islands off it, a ship
// under sail, a compass rose whose rhumb lines cross the whole sea, and a graduated border. The
// lines, the coast and the border make every part of it differ from every other.
void SeaChart(Canvas& canvas)
{
    const float w = static_cast<float>(canvas.width);
    const float h = static_cast<float>(canvas.height);
    const float size = std::min(w, h);
    const float roseX = w * 0.3f;
    const float roseY = h * 0.62f;
    const float roseR = size * 0.16f;
    const float border = size * 0.035f;
    // The radius swells and shrinks by at most 35 percent around the centre. Whole multiples of
    // the angle let the outline close without a seam where atan2 jumps from pi to -pi.
    const auto island = [&](float x, float y, float cx, float cy, float r)
    {
        const float angle = std::atan2(y - cy, x - cx);
        return std::hypot(x - cx, y - cy) < r * (1.0f + 0.25f * std::sin(3.0f * angle) + 0.1f * std::sin(7.0f * angle));
    };
    canvas.Fill(
        [&](int px, int py)
        {
            const float x = static_cast<float>(px);
            const float y = static_cast<float>(py);
            // The border: a dark rule, then a band of alternating graduation marks.
            const float rim = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            if (rim < 2.0f || (rim >= border - 2.0f && rim < border))
                return Shade(0x3a2a1a, 1.0f);
            if (rim < border)
            {
                // The rim is a copy of one of the four distances, so exact comparison finds the
                // nearest side; marks then count along that side.
                const float along = rim == x || rim == w - 1 - x ? y : x;
                return static_cast<int>(along / (size * 0.05f)) % 2 ? Shade(0x3a2a1a, 1.0f) : Shade(0xf0e4c4, 1.0f);
            }
            // The coast is an x for each row, between 0.45 and 0.79 of the width, so the
            // lighthouse at 0.8 stands on land at any height.
            const float coast = w * (0.62f + 0.12f * std::sin(y * 0.018f) + 0.05f * std::sin(y * 0.061f + 1.0f));
            const float dx = x - roseX;
            const float dy = y - roseY;
            const float r = std::hypot(dx, dy);
            const float angle = std::atan2(dy, dx);
            // The rose: a four-pointed star inside a ring, with a finer star between its points.
            const float star = roseR * (0.25f + 0.75f * std::pow(std::fabs(std::cos(2.0f * angle)), 6.0f));
            // Its points reach 0.65 of the rose's radius on the diagonals, where the main star is
            // at its narrowest.
            const float minor = roseR * (0.2f + 0.45f * std::pow(std::fabs(std::sin(2.0f * angle)), 8.0f));
            // Each point lies astride an axis where the colour changes, so its two halves differ.
            if (r < star)
                return std::fmod(angle + 2 * kPi, kPi / 2) < kPi / 4 ? Shade(0x8a2a20, 1.0f) : Shade(0x2a2a40, 1.0f);
            if (r < minor)
                return Shade(0xc89a3a, 1.0f);
            if (std::fabs(r - roseR) < 2.0f || std::fabs(r - roseR * 1.08f) < 1.0f)
                return Shade(0x2a2a40, 1.0f);
            // The lighthouse on the headland: a white tower with its light.
            if (std::fabs(x - w * 0.8f) < size * 0.012f && y > h * 0.2f && y < h * 0.26f)
                return Shade(0xf8f0e0, 1.0f);
            if (std::hypot(x - w * 0.8f, y - h * 0.19f) < size * 0.018f)
                return Shade(0xe0a020, 1.0f);
            if (std::fabs(x - coast) < 2.0f)
                return Shade(0x5a3a1a, 1.0f);
            if (x > coast)
            {
                // Land: hatched hills and the coast's shading.
                const bool hill = std::fmod(x * 0.7f + y * 0.7f, 9.0f) < 1.0f && std::sin(x * 0.04f) * std::sin(y * 0.05f) > 0.2f;
                return hill ? Shade(0x8a6a3a, 1.0f) : Shade(0xc8b070, 0.85f + 0.15f * std::min(1.0f, (x - coast) / 30.0f));
            }
            if (island(x, y, w * 0.12f, h * 0.18f, size * 0.06f) || island(x, y, w * 0.48f, h * 0.2f, size * 0.04f) ||
                island(x, y, w * 0.5f, h * 0.86f, size * 0.05f))
                return Shade(0xc8b070, 0.9f);
            // The ship: a hull and two sails off the islands.
            const float sx = (x - w * 0.28f) / (size * 0.08f);
            const float sy = (y - h * 0.3f) / (size * 0.08f);
            // Ship coordinates have 0.08 of the shorter side as their unit. The hull's half width
            // shrinks from 1 at the top to 0.7 at the bottom.
            if (sy > 0.3f && sy < 0.6f && std::fabs(sx) < 1.0f - (sy - 0.3f))
                return Shade(0x5a3a1a, 1.0f);
            if ((sy > -0.8f && sy < 0.25f && sx > -0.55f && sx < -0.1f) || (sy > -1.0f && sy < 0.25f && sx > 0.05f && sx < 0.55f))
                return Shade(0xf4ecd8, 1.0f);
            // Rhumb lines: sixteen bearings from the rose out to the border, the quarters in red.
            if (r > roseR * 1.1f)
            {
                const float bearing = std::fmod(angle + 2 * kPi, kPi / 8);
                // Taking the nearer of two bearings and multiplying by r turns the angle into
                // pixels, so a line keeps its width instead of fanning out.
                const float off = std::min(bearing, kPi / 8 - bearing) * r;
                if (off < 0.8f)
                {
                    // Rounding gives both sides of a line the same number. The full turn adds 16,
                    // which keeps the number positive without changing its remainder by 4:
                    // straight up is -4 + 16 = 12, remainder 0, red; the diagonals leave 2, green.
                    const int line = static_cast<int>(std::lround((angle + 2 * kPi) / (kPi / 8))) % 4;
                    return line == 0 ? Shade(0xa03020, 1.0f) : line == 2 ? Shade(0x2a6a3a, 1.0f) : Shade(0x4a4a5a, 1.0f);
                }
            }
            // Depth lines follow the coast out to sea.
            const bool depth = std::fmod(coast - x, 36.0f) < 1.5f;
            // Land has already returned, so the distance to the coast is positive here and a line
            // falls every 36 pixels west of it.
            return depth ? Shade(0x6a9ab0, 1.0f) : Shade(0xa8d0d8, 0.95f + 0.05f * std::sin(y * 0.03f));
        });
}

} // namespace

bool DrawBoardPicture(const std::string& kind, std::istream& arguments, int width, int height,
                      std::vector<std::uint32_t>& pixels)
{
    // Painted aside so that a failure leaves the caller's pixels as they were.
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
    else if (kind == "carveddoor")
    {
        // The upper limits keep the largest number at 71, two digits.
        if (!(arguments >> first >> second) || first < 1 || second < 1 || first > 8 || second > 9 ||
            first > width || second > height)
            return false;
        CarvedDoor(canvas, first, second);
    }
    else if (kind == "seachart")
        SeaChart(canvas);
    else
        return false;
    pixels = std::move(drawn);
    return true;
}

} // namespace HV50
