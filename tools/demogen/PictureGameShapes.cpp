#include "tools/demogen/PictureGameShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace HV50
{

namespace
{

constexpr std::uint32_t kOpaque = 0xff000000;
constexpr std::uint32_t kMark = kOpaque | 0xfff4c0;
constexpr float kPi = 3.14159265f;

using Pixels = std::vector<std::uint32_t>;

// Three by five digits, one row of three bits per line, top first.
constexpr std::uint16_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

void Put(Pixels& pixels, int width, int height, int x, int y, std::uint32_t colour)
{
    if (x >= 0 && y >= 0 && x < width && y < height)
        pixels[static_cast<std::size_t>(y) * width + x] = colour;
}

// Paints the number centred on (cx, cy), each digit cell `cell` pixels.
void PaintNumber(Pixels& pixels, int width, int height, int number, int cx, int cy, int cell, std::uint32_t colour)
{
    if (number < 0)
        return;
    const std::string text = std::to_string(number);
    const int textWidth = static_cast<int>(text.size()) * 4 * cell - cell;
    const int left = cx - textWidth / 2;
    const int top = cy - 5 * cell / 2;
    for (std::size_t i = 0; i < text.size(); ++i)
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
            {
                if (!(kDigits[text[i] - '0'][row] & (4 >> column)))
                    continue;
                for (int dy = 0; dy < cell; ++dy)
                    for (int dx = 0; dx < cell; ++dx)
                        Put(pixels, width, height, left + (static_cast<int>(i) * 4 + column) * cell + dx,
                            top + row * cell + dy, colour);
            }
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    const auto channel = [&](int shift)
    {
        const float value = ((a >> shift) & 0xffu) * (1.0f - t) + ((b >> shift) & 0xffu) * t;
        return static_cast<std::uint32_t>(value) << shift;
    };
    return kOpaque | channel(16) | channel(8) | channel(0);
}

void Gear(Pixels& pixels, int width, int height, std::uint32_t fill, std::uint32_t edge)
{
    const float cx = (width - 1) / 2.0f;
    const float cy = (height - 1) / 2.0f;
    const float radius = std::min(width, height) / 2.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float dx = x - cx;
            const float dy = y - cy;
            const float r = std::hypot(dx, dy) / radius;
            // Angle from straight up, so a tooth stands at the top.
            const float turn = std::atan2(dx, -dy);
            const bool tooth = std::cos(10.0f * turn) > 0.0f;
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * width + x];
            // The hub is a solid boss with its axle's end: the clicks aimed at a gear's middle land.
            if (r > 1.0f || (r > 0.8f && !tooth))
                pixel = 0;
            else if (r < 0.1f)
                pixel = Mix(fill, kOpaque | 0xffffff, 0.35f);
            else if (r < 0.14f)
                pixel = Mix(edge, kOpaque, 0.4f);
            else if (r < 0.18f)
                pixel = fill;
            else if (std::fabs(dx) < radius * 0.09f && dy < 0.0f && r > 0.26f && r < 0.92f)
                pixel = kMark;
            else if (r > 0.72f || r < 0.26f)
                pixel = edge;
            else
                pixel = fill;
        }
}

void Key(Pixels& pixels, int width, int height, int number, std::uint32_t fill, std::uint32_t edge)
{
    const float bow = width / 2.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float r = std::hypot(x - (width - 1) / 2.0f, y - bow);
            const bool inBow = r < bow - 1;
            const bool shaft = std::abs(2 * x - width) < width / 4 && y >= bow && y < height - 2;
            const bool bit = x >= width / 2 && x < width * 7 / 8 && y >= height * 3 / 4 && y < height - 2 &&
                             (y - height * 3 / 4) % 8 < 5;
            std::uint32_t colour = 0;
            if (inBow)
                colour = r > bow - 4 ? edge : fill;
            else if (shaft || bit)
                colour = fill;
            pixels[static_cast<std::size_t>(y) * width + x] = colour;
        }
    PaintNumber(pixels, width, height, number, width / 2, static_cast<int>(bow), std::max(2, width / 12), edge);
}

// A padlock over the whole frame; open runs from 0 (shut) to 1 (shackle up and swung aside). Above
// the body, what is not shackle is the backdrop (0: transparent).
void Padlock(Pixels& pixels, int stride, int left, int width, int height, int number, float open, std::uint32_t fill,
             std::uint32_t edge, std::uint32_t backdrop = 0)
{
    const int bodyTop = height * 9 / 20;
    const float lift = open * height * 0.18f;
    const float cx = left + (width - 1) / 2.0f;
    const float arcY = bodyTop - width * 0.05f - lift;
    const float outer = width * 0.34f;
    const float inner = width * 0.22f;
    for (int y = 0; y < height; ++y)
        for (int x = left; x < left + width; ++x)
        {
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * stride + x];
            const int bx = x - left;
            if (y >= bodyTop)
            {
                const bool border = bx < 3 || y < bodyTop + 3 || bx >= width - 3 || y >= height - 3;
                pixel = border ? edge : fill;
                continue;
            }
            // Once it is open the shackle's right leg has left the body and swung out of sight.
            const float dx = x - cx;
            const float r = std::hypot(dx, y - arcY);
            const bool arc = y <= arcY && r >= inner && r <= outer;
            const bool leg = y > arcY && std::fabs(dx) >= inner && std::fabs(dx) <= outer && (open < 0.6f || dx < 0);
            pixel = arc || leg ? edge : backdrop;
        }
    PaintNumber(pixels, stride, height, number, left + width / 2, (bodyTop + height) / 2, std::max(2, width / 12),
                kMark);
}

// The padlock snapped shut, its number still showing: bright strokes burst from the shackle's feet
// and the body flashes red at its rim.
void SnappingShut(Pixels& pixels, int stride, int left, int width, int height, int number, std::uint32_t fill,
                  std::uint32_t edge, std::uint32_t backdrop)
{
    Padlock(pixels, stride, left, width, height, number, 0.0f, fill, edge, backdrop);
    const int bodyTop = height * 9 / 20;
    const float cx = left + (width - 1) / 2.0f;
    for (int y = 0; y < height; ++y)
        for (int x = left; x < left + width; ++x)
        {
            std::uint32_t& pixel = pixels[static_cast<std::size_t>(y) * stride + x];
            const int bx = x - left;
            if (y >= bodyTop && (bx < 5 || bx >= width - 5 || y < bodyTop + 5 || y >= height - 5))
            {
                pixel = kOpaque | 0xd83a2a;
                continue;
            }
            // Three strokes out from each foot of the shackle, clear of it.
            const float dx = std::fabs(x - cx) - width * 0.28f;
            const float dy = static_cast<float>(bodyTop - y);
            const float r = std::hypot(dx, dy);
            if (y < bodyTop && r > width * 0.12f && r < width * 0.3f)
                for (const float angle : {0.35f, 0.95f, 1.5f})
                    if (std::fabs(dx * std::sin(angle) - dy * std::cos(angle)) < 1.3f && dx * std::cos(angle) + dy * std::sin(angle) > 0.0f)
                        pixel = kMark;
        }
}

// The number after the prefix; -1 (nothing painted) for the bare prefix.
void Frame(Pixels& pixels, int width, int height, std::uint32_t colour)
{
    const int thickness = std::max(3, std::min(width, height) / 12);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < thickness || y < thickness || x >= width - thickness || y >= height - thickness)
                pixels[static_cast<std::size_t>(y) * width + x] = colour;
}

bool ReadNumber(const std::string& shape, const char* prefix, int& number)
{
    const std::string head(prefix);
    if (shape == head)
    {
        number = -1;
        return true;
    }
    if (shape.rfind(head, 0) != 0 ||
        shape.find_first_not_of("0123456789", head.size()) != std::string::npos || shape.size() > head.size() + 4)
        return false;
    number = std::stoi(shape.substr(head.size()));
    return true;
}

bool PhotoPiece(const std::string& shape, int width, int height, Pixels& pixels)
{
    int column = 0, row = 0, columns = 0, rows = 0;
    char end = 0;
    if (std::sscanf(shape.c_str(), "photo-%d-%d-%d-%d%c", &column, &row, &columns, &rows, &end) != 4 ||
        columns < 1 || rows < 1 || column < 0 || row < 0 || column >= columns || row >= rows)
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] =
                KeeperPhotograph((column + (x + 0.5f) / width) / columns, (row + (y + 0.5f) / height) / rows);
    return true;
}

} // namespace

std::uint32_t KeeperPhotograph(float u, float v)
{
    // Sepia tones: sky above, sea below the horizon, the lighthouse on its rock to the right and
    // the young keeper in cap and pea coat to the left.
    const std::uint32_t sky = Mix(kOpaque | 0xe8d8b8, kOpaque | 0xc8b08a, v * 1.6f);
    const std::uint32_t sea = Mix(kOpaque | 0x8a7658, kOpaque | 0x5a4a36, (v - 0.62f) * 2.5f);
    std::uint32_t pixel = v < 0.62f ? sky : sea;
    if (v > 0.62f && static_cast<int>((u * 40.0f) + std::sin(v * 60.0f) * 2.0f) % 7 == 0)
        pixel = Mix(pixel, kOpaque | 0xd8c8a8, 0.4f);
    // The lighthouse: a tapering tower with a dark band and its lantern room.
    const float towerHalf = 0.035f + (v - 0.2f) * 0.04f;
    if (v > 0.2f && v < 0.66f && std::fabs(u - 0.78f) < towerHalf)
        pixel = v > 0.38f && v < 0.44f ? (kOpaque | 0x5a3a28) : (kOpaque | 0xf4ead4);
    if (v > 0.13f && v <= 0.2f && std::fabs(u - 0.78f) < 0.03f)
        pixel = kOpaque | 0x3a2a1c;
    if (v > 0.64f && v < 0.72f && std::fabs(u - 0.78f) < 0.12f - (v - 0.64f))
        pixel = kOpaque | 0x4a3a2a;
    // The keeper: shoulders, coat buttons, face, eyes and cap.
    const float headX = (u - 0.3f) / 0.11f;
    const float headY = (v - 0.4f) / 0.15f;
    const float shoulders = std::hypot((u - 0.3f) / 0.24f, (v - 1.02f) / 0.42f);
    if (shoulders < 1.0f)
    {
        pixel = kOpaque | 0x2e2a30;
        // The coat's opening, a shade lighter than the cloth and off the line the pieces are cut
        // along (a third across), where a pale stroke would read as a seam between them.
        if (std::fabs(u - 0.3f) < 0.005f + (v - 0.62f) * 0.015f && v > 0.62f)
            pixel = kOpaque | 0x4a464e;
        if (std::fabs(u - 0.27f) < 0.01f && static_cast<int>(v * 30.0f) % 3 == 0 && v > 0.72f)
            pixel = kOpaque | 0xb89a60;
    }
    if (std::hypot(headX, headY) < 1.0f)
    {
        pixel = kOpaque | 0xe0c0a0;
        if (std::hypot(std::fabs(headX) - 0.38f, headY + 0.05f) < 0.1f)
            pixel = kOpaque | 0x2a1e16;
        if (std::fabs(headX) < 0.35f && std::fabs(headY - 0.45f) < 0.05f)
            pixel = kOpaque | 0x8a5a48;
    }
    if (headY < -0.45f && headY > -1.25f && std::fabs(headX) < 1.15f - (headY < -0.7f ? 0.15f : 0.0f))
        pixel = kOpaque | 0x1e1a22;
    // A pale border like an old print.
    if (u < 0.03f || v < 0.03f || u > 0.97f || v > 0.97f)
        pixel = kOpaque | 0xf0e8d8;
    return pixel;
}

bool DrawPictureGameShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                          std::vector<std::uint32_t>& pixels)
{
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    int number = 0;
    if (shape == "gear")
        Gear(pixels, width, height, fill, edge);
    else if (ReadNumber(shape, "key", number))
        Key(pixels, width, height, number, fill, edge);
    else if (ReadNumber(shape, "lock", number))
        Padlock(pixels, width, 0, width, height, number, 0.0f, fill, edge);
    else if (shape == "frame")
        Frame(pixels, width, height, fill);
    else
        return PhotoPiece(shape, width, height, pixels);
    return true;
}

bool DrawPictureGamePicture(const std::string& kind, std::istream& arguments, int width, int height,
                            std::vector<std::uint32_t>& pixels)
{
    if (kind == "photograph")
    {
        pixels.assign(static_cast<std::size_t>(width) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] =
                    KeeperPhotograph((x + 0.5f) / width, (y + 0.5f) / height);
        return true;
    }
    int frames = 0, number = 0;
    const bool relock = kind == "relock";
    if ((kind != "unlock" && !relock) || !(arguments >> frames >> number) || frames < (relock ? 3 : 2) ||
        width % frames != 0 || number < 0)
        return false;
    // The surface the lock hangs on, where given: the frames cover the shut lock drawn under them.
    std::uint32_t backdrop = 0;
    if (std::string colour; arguments >> colour)
    {
        if (colour.size() != 6 || colour.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        backdrop = kOpaque | static_cast<std::uint32_t>(std::stoul(colour, nullptr, 16));
    }
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    const int frameWidth = width / frames;
    constexpr std::uint32_t brass = kOpaque | 0xb08a3a, darkBrass = kOpaque | 0x5a4020;
    for (int frame = 0; frame < frames; ++frame)
    {
        const int left = frame * frameWidth;
        if (!relock)
        {
            Padlock(pixels, width, left, frameWidth, height, number, static_cast<float>(frame) / (frames - 1), brass,
                    darkBrass, backdrop);
            continue;
        }
        // Shutting: the shackle swings back and drops, snaps home with a flash, and the lock is
        // as it was, its number hidden again.
        const int shut = frames - 2;
        if (frame < shut)
            Padlock(pixels, width, left, frameWidth, height, number, 1.0f - static_cast<float>(frame) / shut, brass,
                    darkBrass, backdrop);
        else if (frame == shut)
            SnappingShut(pixels, width, left, frameWidth, height, number, brass, darkBrass, backdrop);
        else
            Padlock(pixels, width, left, frameWidth, height, -1, 0.0f, brass, darkBrass, backdrop);
    }
    return true;
}

} // namespace HV50
