#include "tools/demogen/ClutterShapes.h"

#include "tools/demogen/UnitFigures.h"

#include <algorithm>
#include <cmath>

namespace HV50
{

namespace
{

using namespace figures;
using Pixels = std::vector<std::uint32_t>;

constexpr std::uint32_t kOpaque = 0xff000000;
constexpr std::uint32_t kWhite = 0xffffffff;
constexpr float kPi = 3.14159265f;
// How far a heap's shadow falls, down and to the right, and how dark it is.
constexpr int kShadowX = 4;
constexpr int kShadowY = 5;
constexpr std::uint32_t kShadowAlpha = 0x68;

// A number in [0, 1) fixed by the seed and the two indexes.
float Random(std::uint32_t seed, int index, int salt)
{
    std::uint32_t h = seed ^ (static_cast<std::uint32_t>(index) * 0x9e3779b1u) ^
                      (static_cast<std::uint32_t>(salt) * 0x85ebca6bu);
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffffu) / 16777216.0f;
}

struct Canvas
{
    int width;
    int height;
    Pixels& pixels;

    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // A straight stroke with round ends, half a width thick around the line from a to b.
    void Stroke(float ax, float ay, float bx, float by, float half, std::uint32_t colour)
    {
        const int left = static_cast<int>(std::floor(std::min(ax, bx) - half));
        const int right = static_cast<int>(std::ceil(std::max(ax, bx) + half));
        const int top = static_cast<int>(std::floor(std::min(ay, by) - half));
        const int bottom = static_cast<int>(std::ceil(std::max(ay, by) + half));
        const float dx = bx - ax;
        const float dy = by - ay;
        const float length2 = std::max(dx * dx + dy * dy, 1e-6f);
        for (int y = std::max(top, 0); y <= std::min(bottom, height - 1); ++y)
            for (int x = std::max(left, 0); x <= std::min(right, width - 1); ++x)
            {
                const float px = static_cast<float>(x) + 0.5f;
                const float py = static_cast<float>(y) + 0.5f;
                const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0f, 1.0f);
                if (std::hypot(px - ax - t * dx, py - ay - t * dy) <= half)
                    At(x, y) = colour;
            }
    }

    // Every transparent pixel that something opaque overhangs, up and to the left, darkens.
    void CastShadow()
    {
        for (int y = height - 1; y >= 0; --y)
            for (int x = width - 1; x >= 0; --x)
                if (At(x, y) == 0 && Inside(x - kShadowX, y - kShadowY) &&
                    (At(x - kShadowX, y - kShadowY) >> 24) == 0xff)
                    At(x, y) = kShadowAlpha << 24;
    }
};

std::uint32_t Seed(int width, int height, std::uint32_t fill, std::uint32_t edge)
{
    return (fill & 0xffffffu) * 31u ^ (edge & 0xffffffu) * 131u ^ static_cast<std::uint32_t>(width) * 7919u ^
           static_cast<std::uint32_t>(height) * 104729u;
}

// Loose strands, the deeper ones darker: the heap's outline is a low mound, and most strands lie
// near its foot.
void Straw(Canvas& canvas, std::uint32_t fill, std::uint32_t edge, std::uint32_t seed)
{
    const float w = static_cast<float>(canvas.width);
    const float h = static_cast<float>(canvas.height);
    const int count = std::max(8, canvas.width * canvas.height / 300);
    const float longest = std::min(110.0f, std::max(w, h) / 2.5f);
    for (int i = 0; i < count; ++i)
    {
        const float u = 0.04f + 0.92f * Random(seed, i, 0);
        const float top = 0.12f + 0.3f * (2.0f * u - 1.0f) * (2.0f * u - 1.0f) + 0.05f * std::sin(u * 17.0f);
        const float v = top + (0.96f - top) * std::sqrt(Random(seed, i, 1));
        const float angle = (Random(seed, i, 2) - 0.5f) * kPi * 0.9f;
        const float length = longest * (0.35f + 0.65f * Random(seed, i, 3));
        const float half = 0.9f + 0.9f * Random(seed, i, 4);
        const float depth = 1.0f - static_cast<float>(i) / static_cast<float>(count);
        std::uint32_t colour = Mix(fill, edge, 0.55f * Random(seed, i, 5));
        colour = Mix(colour, kOpaque, 0.4f * depth);
        if (Random(seed, i, 6) < 0.2f)
            colour = Mix(colour, kWhite, 0.3f);
        const float cx = u * w;
        const float cy = v * h;
        // Shortened to end within the layer, so that the heap has no straight cut edge.
        const float room = std::min({cx - half, w - half - cx, cy - half, h - half - cy});
        const float reach = std::min(length / 2.0f, room / std::max(std::fabs(std::cos(angle)), std::fabs(std::sin(angle))));
        if (reach <= half)
            continue;
        const float dx = std::cos(angle) * reach;
        const float dy = std::sin(angle) * reach;
        canvas.Stroke(cx - dx, cy - dy, cx + dx, cy + dy, half, colour);
    }
}

// Two knotted meshes over each other, sagging, within a ragged oval.
void Net(Canvas& canvas, std::uint32_t fill, std::uint32_t edge, std::uint32_t seed)
{
    const float spacing = 20.0f;
    const float phase = Random(seed, 0, 0) * 6.0f;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(canvas.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(canvas.height);
            const float reach = 1.0f + 0.1f * std::sin(std::atan2(v - 0.55f, u - 0.5f) * 7.0f + phase);
            if (std::hypot((u - 0.5f) / 0.5f, (v - 0.55f) / 0.45f) > reach)
                continue;
            for (int layer = 0; layer < 2; ++layer)
            {
                const float fx = static_cast<float>(x) + 9.0f * static_cast<float>(layer);
                const float fy = static_cast<float>(y) + 6.0f * std::sin(fx * 0.03f + phase + static_cast<float>(layer));
                const float a = (fx + fy) / spacing;
                const float b = (fx - fy + 7.0f * std::sin(fy * 0.04f)) / spacing;
                const float da = std::fabs(a - std::round(a)) * spacing;
                const float db = std::fabs(b - std::round(b)) * spacing;
                if (da < 2.4f && db < 2.4f)
                    canvas.At(x, y) = edge; // a knot
                else if (da < 1.2f || db < 1.2f)
                    canvas.At(x, y) = Mix(fill, layer == 0 ? kOpaque : edge, 0.3f);
                else
                    continue;
                break;
            }
        }
}

// Cloth hung from a rod: wider towards its hem, folds shaded in and out.
void Drape(Canvas& canvas, std::uint32_t fill, std::uint32_t edge, std::uint32_t seed)
{
    const float phase = Random(seed, 0, 0) * 6.0f;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(canvas.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(canvas.height);
            const float hem = 0.86f + 0.08f * std::sin(u * 11.0f + phase) + 0.04f * std::sin(u * 29.0f);
            if (v > hem || std::fabs(u - 0.5f) > 0.32f + 0.16f * v)
                continue;
            if (v < 0.035f || v > hem - 0.025f)
            {
                canvas.At(x, y) = edge; // the rod's loop and the hem
                continue;
            }
            const float fold = std::sin(u * 30.0f + v * 4.0f + phase);
            std::uint32_t colour = Mix(fill, edge, 0.35f * (1.0f - fold) / 2.0f + 0.15f * v);
            if (fold > 0.85f)
                colour = Mix(colour, kWhite, 0.18f);
            canvas.At(x, y) = colour;
        }
}

// A stuffed burlap sack slumped on its side: a lumpy body sagging onto the floor, creases
// running into the neck, the neck bunched and tied with cord and its mouth flaring in a ragged
// frill.
Cover SackFigure(float u, float v)
{
    // The body: widest at the bottom, where it sags onto the floor, its top lumped by what is
    // stuffed inside, narrowing into the neck on the right.
    const float top = 0.2f + 0.06f * std::sin(u * 13.0f) + 0.2f * std::max(0.0f, u - 0.6f) / 0.15f;
    const float bottom = 0.97f - 0.24f * std::max(0.0f, u - 0.62f) / 0.13f;
    const float left = 0.03f + 0.06f * std::fabs(v - 0.62f) / 0.4f;
    if (u >= left && u <= 0.75f && v >= top && v <= bottom &&
        InEllipse(u, v, 0.4f, 0.62f, 0.42f, std::max(0.36f, bottom - 0.62f)))
    {
        for (const float lean : {-0.5f, 0.0f, 0.5f})
            if (u > 0.45f && std::fabs(v - 0.57f - lean * (0.75f - u)) < 0.02f)
                return Detail; // a crease pulled into the neck
        return InEllipse(u, v, 0.26f, 0.4f, 0.1f, 0.06f) ? Light : Fill; // the light on its top
    }
    if (InBox(u, v, 0.75f, 0.44f, 0.83f, 0.7f))
        return InBox(u, v, 0.775f, 0.44f, 0.805f, 0.7f) ? Detail : Fill; // the bunched neck and its cord
    if (InBar(u, v, 0.79f, 0.68f, 0.72f, 0.92f, 0.022f))
        return Detail; // the cord's loose end
    // The mouth's frill, flaring from the neck with a ragged edge, its folds fanning out.
    const float spread = (v - 0.57f) / std::max(u - 0.76f, 0.01f);
    const float ragged = 0.99f - 0.04f * std::fabs(std::sin(spread * 5.0f));
    if (u >= 0.83f && u <= ragged && std::fabs(spread) <= 3.0f && std::fabs(v - 0.57f) <= 0.36f)
        return OnTick(spread + 4.0f, 0.9f, 0.14f) ? Detail : Fill;
    return None;
}

// Boxes on the layer's foot, the first ones behind the later ones.
void Boxes(Canvas& canvas, std::uint32_t fill, std::uint32_t edge, std::uint32_t seed)
{
    const float w = static_cast<float>(canvas.width);
    const float h = static_cast<float>(canvas.height);
    const float boxes[][4] = {{0.0f, 0.4f, 0.56f, 1.0f}, {0.12f, 0.02f, 0.46f, 0.42f}, {0.48f, 0.28f, 1.0f, 1.0f}};
    int index = 0;
    for (const auto& box : boxes)
    {
        const float jitter = 0.04f * Random(seed, index, 0);
        const int left = static_cast<int>((box[0] + jitter) * w);
        const int top = static_cast<int>((box[1] + jitter) * h);
        const int right = static_cast<int>(box[2] * w);
        const int bottom = static_cast<int>(box[3] * h);
        const std::uint32_t face = Mix(fill, edge, 0.3f * Random(seed, index, 1));
        for (int y = std::max(top, 0); y < std::min(bottom, canvas.height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, canvas.width); ++x)
            {
                const int inset = std::min({x - left, right - 1 - x, y - top, bottom - 1 - y});
                const bool lid = y - top >= 10 && y - top < 13;
                const float lu = (static_cast<float>(x - left)) / static_cast<float>(std::max(1, right - left));
                const float lv = (static_cast<float>(y - top)) / static_cast<float>(std::max(1, bottom - top));
                const bool label = lu > 0.3f && lu < 0.7f && lv > 0.45f && lv < 0.7f;
                canvas.At(x, y) = inset < 2 || lid ? edge : label ? Mix(face, kWhite, 0.45f) : face;
            }
        ++index;
    }
}

// Spines side by side, each its own height and a tint of its own, with gilt bands.
void Books(Canvas& canvas, std::uint32_t fill, std::uint32_t edge, std::uint32_t seed)
{
    static constexpr std::uint32_t kTints[] = {0xff7a2a22, 0xff2a4a6a, 0xff3a5a2a, 0xff6a5a3a};
    int x = 0;
    for (int i = 0; x < canvas.width; ++i)
    {
        const int spine = 12 + static_cast<int>(16.0f * Random(seed, i, 0));
        const int top = static_cast<int>(static_cast<float>(canvas.height) * 0.4f * Random(seed, i, 1));
        const std::uint32_t colour =
            Mix(Mix(fill, edge, 0.5f * Random(seed, i, 2)), kTints[i % 4], 0.35f * Random(seed, i, 3));
        const std::uint32_t gilt = Mix(colour, 0xffd8b040, 0.55f);
        for (int y = top; y < canvas.height; ++y)
            for (int dx = 0; dx < spine && x + dx < canvas.width; ++dx)
            {
                const int fromTop = y - top;
                const int fromFoot = canvas.height - 1 - y;
                const bool band = (fromTop > 8 && fromTop < 12) || (fromFoot > 8 && fromFoot < 12);
                canvas.At(x + dx, y) = dx == 0 || dx == spine - 1 || fromTop < 2 ? edge : band ? gilt : colour;
            }
        x += spine;
    }
}

// A saw with its teeth down, a hammer across it and a few curled shavings.
Cover ToolsFigure(float u, float v)
{
    if (InBar(u, v, 0.24f, 0.12f, 0.58f, 0.92f, 0.035f))
        return Detail; // the hammer's handle
    if (InBar(u, v, 0.1f, 0.2f, 0.34f, 0.05f, 0.06f))
        return Fill; // its head
    if (InPolygon(u, v, {{0.7f, 0.22f}, {0.96f, 0.16f}, {0.98f, 0.46f}, {0.74f, 0.5f}}))
        return InDisc(u, v, 0.86f, 0.33f, 0.05f) ? None : Detail; // the saw's handle
    if (InPolygon(u, v, {{0.04f, 0.56f}, {0.72f, 0.26f}, {0.75f, 0.46f}, {0.08f, 0.74f}}))
        return Light; // its blade
    // The teeth along the blade's lower edge.
    const float along = (u - 0.08f) / 0.67f;
    const float edgeV = 0.74f - 0.28f * along;
    if (along > 0.0f && along < 1.0f && v > edgeV && v < edgeV + 0.03f * (1.0f - std::fmod(along * 40.0f, 1.0f)))
        return Light;
    for (const auto& [cu, cv] : {std::pair{0.8f, 0.8f}, std::pair{0.9f, 0.66f}, std::pair{0.68f, 0.86f}})
        if (InRing(u, v, cu, cv, 0.025f, 0.045f) && v < cv + 0.02f)
            return Light;
    return None;
}

// Boards leaning across the layer from its lower left, their grain along them.
void Boards(Canvas& canvas, std::uint32_t fill, std::uint32_t edge, std::uint32_t seed)
{
    const float w = static_cast<float>(canvas.width);
    const float h = static_cast<float>(canvas.height);
    for (int i = 0; i < 3; ++i)
    {
        const float angle = -0.35f - 0.25f * Random(seed, i, 0);
        const float dx = std::cos(angle);
        const float dy = std::sin(angle);
        const float half = std::max(6.0f, h * 0.09f);
        const float ox = w * (0.1f + 0.3f * static_cast<float>(i));
        const float oy = h - half - 2.0f;
        // Square ends within the layer.
        const float length = std::min((w - half - ox) / dx, (oy - half) / -dy);
        const std::uint32_t board = Mix(fill, edge, 0.25f * Random(seed, i, 1));
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
            {
                const float px = static_cast<float>(x) - ox;
                const float py = static_cast<float>(y) - oy;
                const float along = px * dx + py * dy;
                const float across = -px * dy + py * dx;
                if (along < 0.0f || along > length || std::fabs(across) > half)
                    continue;
                const float grain = std::sin(along * 0.04f + across * 0.7f + static_cast<float>(i));
                const bool nail = std::hypot(along - w * 0.15f, across) < 2.5f;
                canvas.At(x, y) = std::fabs(across) > half - 2.0f || nail ? edge
                                                                           : Mix(board, edge, grain > 0.8f ? 0.3f : 0.0f);
            }
    }
}

void Shadow(Canvas& canvas, std::uint32_t fill)
{
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
        {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(canvas.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(canvas.height);
            const float d = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
            const float strength = d < 1.0f ? std::pow(1.0f - d * d, 1.5f) : 0.0f;
            canvas.At(x, y) = static_cast<std::uint32_t>(std::lround(170.0f * strength)) << 24 | (fill & 0xffffffu);
        }
}

} // namespace

bool DrawClutterShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                      std::vector<std::uint32_t>& pixels)
{
    using Painter = void (*)(Canvas&, std::uint32_t, std::uint32_t, std::uint32_t);
    const Painter painter = shape == "straw"   ? Straw
                            : shape == "net"    ? Net
                            : shape == "drape"  ? Drape
                            : shape == "boxes"  ? Boxes
                            : shape == "books"  ? Books
                            : shape == "boards" ? Boards
                                                : nullptr;
    const Figure figure = shape == "sack" ? Figure(SackFigure) : shape == "tools" ? Figure(ToolsFigure) : Figure();
    if (!painter && !figure && shape != "shadow")
        return false;
    pixels.assign(static_cast<std::size_t>(width) * height, 0);
    Canvas canvas{width, height, pixels};
    if (shape == "shadow")
    {
        Shadow(canvas, fill);
        return true;
    }
    if (painter)
        painter(canvas, fill, edge, Seed(width, height, fill, edge));
    else
        DrawOutlinedFigure(figure, width, height, fill, edge, pixels);
    canvas.CastShadow();
    return true;
}

} // namespace HV50
