#include "tools/demogen/LampRoomShapes.h"

#include "tools/demogen/DemoShapes.h"
#include "tools/demogen/UnitFigures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace HV50
{

namespace
{

using namespace figures;

constexpr std::uint32_t kOpaque = 0xff000000;
// The lamp's lens: its centre in the room and the radius of the frame's opening.
constexpr float kLensX = 730.0f;
constexpr float kLensY = 310.0f;
constexpr float kLensRadius = 44.0f;

// Smooth clouds from a few crossed waves.
float Clouds(float x, float y)
{
    const float wave = std::sin(x * 0.011f + y * 0.02f) + 0.7f * std::sin(x * 0.027f - y * 0.031f + 1.3f) +
                       0.5f * std::sin(x * 0.053f + y * 0.047f + 2.1f);
    return std::clamp(0.5f + wave / 4.4f, 0.0f, 1.0f);
}

// Near the zigzag the lightning takes down the fourth window.
bool Lightning(float x, float y)
{
    if (y < 60.0f || y > 300.0f)
        return false;
    const float step = std::fmod(y - 60.0f, 60.0f) / 60.0f;
    const float zig = (static_cast<int>((y - 60.0f) / 60.0f) % 2 == 0 ? step : 1.0f - step) * 34.0f;
    return std::fabs(x - (820.0f + zig - (y - 60.0f) * 0.12f)) < 2.5f;
}

// The storm seen through the glazing: sky in the edge colour, the sea below the horizon.
std::uint32_t Storm(float x, float y, std::uint32_t sky)
{
    constexpr float horizon = 360.0f;
    std::uint32_t colour;
    if (y < horizon)
    {
        colour = Mix(Mix(sky, 0xff0c0e16, 0.5f), Mix(sky, 0xffb0b8c8, 0.25f), y / horizon);
        colour = Mix(colour, 0xff14161e, 0.55f * Clouds(x, y));
        if (Lightning(x, y))
            colour = 0xffe8f0ff;
    }
    else
    {
        const float crest = std::sin(x * 0.06f + y * 0.9f) * std::sin(x * 0.013f - y * 0.2f);
        colour = Mix(0xff1c3440, 0xff0a161c, (y - horizon) / 110.0f);
        if (crest > 0.8f)
            colour = Mix(colour, 0xffc8d8dc, 0.5f);
        // The night ferry's lights, far out.
        if (std::hypot(x - 400.0f, y - 372.0f) < 3.0f)
            colour = 0xffffd070;
        if (std::hypot(x - 412.0f, y - 372.0f) < 2.5f)
            colour = 0xffe04030;
    }
    // Rain streaks, slanting with the wind.
    const int slant = static_cast<int>(x + y * 0.35f);
    if (slant % 23 == 0 && static_cast<int>(y * 7.0f + x * 3.0f) % 50 < 18)
        colour = Mix(colour, 0xffd0d8e0, 0.35f);
    return colour;
}

// The lens as it shines from 0 (the frame empty) over the dark glass to 1 (alight); drop moves
// the glass up out of its frame, 1 above it and 0 home.
std::uint32_t Lamp(float x, float y, std::uint32_t behind, float glow, float drop)
{
    const std::uint32_t brass = 0xffa8803a;
    const std::uint32_t darkBrass = 0xff5a4420;
    const std::uint32_t iron = 0xff2a2c32;
    // The cap: a dome with a vent on top.
    if (std::fabs(x - kLensX) < 10.0f && y >= 172.0f && y < 190.0f)
        return darkBrass;
    if (y >= 190.0f && y < 230.0f && std::hypot((x - kLensX) / 80.0f, (y - 230.0f) / 40.0f) <= 1.0f)
        return Mix(brass, darkBrass, (x - kLensX + 80.0f) / 160.0f);
    // The base drum and the pedestal under it.
    if (y >= 396.0f && y < 436.0f && std::fabs(x - kLensX) < 62.0f)
        return std::fabs(y - 416.0f) < 3.0f ? darkBrass
                                            : Mix(brass, darkBrass, (x - kLensX + 62.0f) / 124.0f);
    if (y >= 436.0f && y < 486.0f && std::fabs(x - kLensX) < 26.0f + (y - 436.0f) * 0.3f)
        return Mix(iron, 0xff4a4e58, 0.5f + 0.5f * std::sin(x * 0.2f));
    // The barrel of the lens: upright bars and the frame's ring in the middle.
    if (y >= 230.0f && y < 396.0f && std::fabs(x - kLensX) < 72.0f)
    {
        const float glassY = y + drop * 180.0f;
        const float fromCentre = std::hypot(x - kLensX, y - kLensY);
        if (std::fmod(x - kLensX + 72.0f, 36.0f) < 4.0f && fromCentre > kLensRadius + 6.0f)
            return darkBrass;
        if (fromCentre >= kLensRadius && fromCentre < kLensRadius + 6.0f)
            return brass;
        const float glassCentre = std::hypot(x - kLensX, glassY - kLensY);
        const bool inFrame = fromCentre < kLensRadius;
        // The framed lens: rings of prisms, cold while dark, then warm and bright.
        const bool lensHere = glassCentre < kLensRadius && drop < 1.0f;
        if (inFrame && !lensHere)
            return 0xff08080c;
        const float ring = 0.5f + 0.5f * std::cos(glassCentre * 0.45f);
        const std::uint32_t cold = Mix(0xff3a4a5a, 0xff8a9aaa, ring * 0.6f);
        const std::uint32_t warm = Mix(0xfff0b040, 0xfffff8e0, std::max(ring, 1.0f - glassCentre / 60.0f));
        if (lensHere)
            return Mix(cold, warm, glow);
        // The prisms around the frame: glass panes, lit from inside once the lamp burns.
        const std::uint32_t pane = Mix(0xff28323c, 0xff5a6a78, 0.5f + 0.5f * std::sin(y * 0.4f));
        return Mix(pane, Mix(0xffe0a040, 0xfffff0c0, ring), glow * 0.85f);
    }
    // The glow around the lamp, fading out well inside the lamp's rectangle.
    const float distance = std::hypot((x - kLensX) / 118.0f, (y - kLensY) / 158.0f);
    if (glow > 0.0f && distance < 1.0f)
        return Mix(behind, 0xfffff0c0, glow * 0.7f * (1.0f - distance) * (1.0f - distance));
    return behind;
}

constexpr float kGlazingTop = 40.0f;
constexpr float kGlazingBottom = 470.0f;

bool InGlazing(float x, float y)
{
    return y >= kGlazingTop && y < kGlazingBottom && x >= 40.0f && x < 984.0f;
}

// Four panes between iron mullions; the frame rails at top and bottom.
bool OnMullion(float x, float y)
{
    return std::fmod(x - 40.0f, 236.0f) < 12.0f || y < kGlazingTop + 14.0f || y >= kGlazingBottom - 14.0f;
}

// The lit lamp's beam out over the sea, seen on the panes: from the lamp's side it widens towards
// the ferry's lights and fades with the distance, brightest along its middle; 0 off the beam.
float BeamStrength(float x, float y)
{
    constexpr float kTargetX = 400.0f;
    constexpr float kTargetY = 372.0f;
    if (x >= static_cast<float>(LampRect::left + 60) || !InGlazing(x, y) || OnMullion(x, y))
        return 0.0f;
    const float length = std::hypot(kTargetX - kLensX, kTargetY - kLensY);
    const float dirX = (kTargetX - kLensX) / length;
    const float dirY = (kTargetY - kLensY) / length;
    const float along = (x - kLensX) * dirX + (y - kLensY) * dirY;
    const float across = std::fabs((x - kLensX) * dirY - (y - kLensY) * dirX);
    const float halfWidth = 14.0f + along * 0.12f;
    if (along <= 0.0f || across >= halfWidth)
        return 0.0f;
    const float edge = 1.0f - (across / halfWidth) * (across / halfWidth);
    return edge * std::max(0.4f, 0.8f - along * 0.0006f);
}

// The room at a point, with the lamp as Lamp draws it and its beam as bright as its glow.
std::uint32_t Room(int px, int py, std::uint32_t wall, std::uint32_t sky, float glow, float drop)
{
    const float x = static_cast<float>(px) + 0.5f;
    const float y = static_cast<float>(py) + 0.5f;
    std::uint32_t colour;
    if (InGlazing(x, y))
    {
        colour = OnMullion(x, y) ? Mix(0xff1a1c22, wall, 0.2f) : Storm(x, y, sky);
        colour = Mix(colour, 0xfffff0c0, glow * BeamStrength(x, y));
    }
    else if (y < 560.0f)
    {
        // Plastered wall with upright panels.
        const bool seam = std::fmod(x, 128.0f) < 3.0f;
        colour = Mix(wall, 0xff101014, seam ? 0.45f : 0.15f * (y < kGlazingTop ? 1.0f : (y - kGlazingBottom) / 90.0f));
    }
    else
    {
        // The iron grating of the floor.
        const bool bar =
            std::fmod(x + (y - 560.0f) * 0.6f, 32.0f) < 4.0f || std::fmod(y - 560.0f, 26.0f) < 4.0f;
        colour = Mix(bar ? 0xff3a3c44 : 0xff1c1d22, 0xff000000, (y - 560.0f) / 600.0f);
    }
    return Lamp(x, y, colour, glow, drop);
}

void DrawRoom(int left, int top, int width, int height, std::uint32_t wall, std::uint32_t sky, float glow,
              float drop, std::vector<std::uint32_t>& pixels, int stride, int offset)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            pixels[static_cast<std::size_t>(y) * stride + offset + x] =
                Room(left + x, top + y, wall, sky, glow, drop);
        }
}

Cover Candle(float u, float v)
{
    if (InDisc(u, v, 0.5f, 0.16f, 0.08f) || (std::fabs(u - 0.5f) < 0.12f * (v - 0.02f) / 0.2f && v < 0.22f))
        return Light; // the flame
    if (InBox(u, v, 0.48f, 0.22f, 0.52f, 0.3f))
        return Detail; // the wick
    if (InBox(u, v, 0.36f, 0.3f, 0.64f, 0.86f))
        return u < 0.44f ? Light : Fill;
    if (InBox(u, v, 0.16f, 0.86f, 0.84f, 0.96f))
        return Detail; // the holder
    return None;
}

Cover Spectacles(float u, float v)
{
    const float left = std::hypot(u - 0.27f, (v - 0.55f) * 1.3f);
    const float right = std::hypot(u - 0.73f, (v - 0.55f) * 1.3f);
    if ((left > 0.16f && left < 0.22f) || (right > 0.16f && right < 0.22f))
        return Fill;
    if (left <= 0.16f || right <= 0.16f)
        return Light;
    if (InBox(u, v, 0.47f, 0.46f, 0.53f, 0.52f))
        return Fill; // the bridge
    if ((InBox(u, v, 0.02f, 0.42f, 0.06f, 0.5f) || InBox(u, v, 0.94f, 0.42f, 0.98f, 0.5f)))
        return Detail;
    // Between the lenses, clicked as the spectacles.
    return InBox(u, v, 0.27f, 0.3f, 0.73f, 0.8f) ? Faint : None;
}

Cover Teacup(float u, float v)
{
    if (std::hypot((u - 0.5f) / 0.46f, (v - 0.86f) / 0.08f) <= 1.0f)
        return Detail; // the saucer
    const float ring = std::hypot(u - 0.8f, v - 0.48f);
    if (ring > 0.08f && ring < 0.14f && u > 0.78f)
        return Fill; // the handle
    if (v >= 0.3f && v <= 0.82f && std::fabs(u - 0.45f) <= 0.33f - 0.12f * (v - 0.3f))
        return v < 0.4f ? Light : Fill;
    if (v > 0.12f && v < 0.28f && std::fabs(std::sin(v * 40.0f) * 0.06f + 0.45f - u) < 0.025f)
        return Light; // steam
    return None;
}

Cover Logbook(float u, float v)
{
    if (!InBox(u, v, 0.1f, 0.14f, 0.9f, 0.86f))
        return None;
    if (InBox(u, v, 0.1f, 0.14f, 0.2f, 0.86f))
        return Detail; // the spine
    if (InBox(u, v, 0.84f, 0.18f, 0.9f, 0.82f))
        return Light; // the pages' edge
    if (InBox(u, v, 0.34f, 0.3f, 0.74f, 0.42f))
        return Light; // the label
    return Fill;
}

// The watch cupboard: a squat cupboard under an overhanging top, two drawers above a glazed door
// of six small panes, dark glass with a glint.
Cover WatchCupboardTop(float u, float v)
{
    if (InBox(u, v, 0.0f, 0.0f, 1.0f, 0.05f))
        return Detail; // the overhanging top
    if (!InBox(u, v, 0.04f, 0.05f, 0.96f, 0.24f))
        return None;
    if (v > 0.22f || std::fabs(u - 0.5f) < 0.012f || u < 0.07f || u > 0.93f)
        return Detail; // round and between the drawers
    return InDisc(u, v, 0.28f, 0.14f, 0.03f) || InDisc(u, v, 0.72f, 0.14f, 0.03f) ? Light : Fill;
}

Cover WatchCupboard(float u, float v)
{
    if (const Cover top = WatchCupboardTop(u, v); top != None || v < 0.24f)
        return top;
    if (!InBox(u, v, 0.04f, 0.24f, 0.96f, 1.0f) || (v > 0.96f && u > 0.12f && u < 0.88f))
        return None; // between the feet
    const float column = (u - 0.16f) / 0.34f;
    const float row = (v - 0.3f) / 0.2f;
    if (column >= 0.0f && column < 2.0f && row >= 0.0f && row < 3.0f && std::fmod(column, 1.0f) < 0.88f &&
        std::fmod(row, 1.0f) < 0.88f)
        return std::fabs(std::fmod(column, 1.0f) - std::fmod(row, 1.0f) - 0.2f) < 0.08f ? Light : Detail; // a pane
    if (InDisc(u, v, 0.88f, 0.62f, 0.025f))
        return Light; // the door's knob
    return v > 0.94f || u < 0.07f || u > 0.93f ? Detail : Fill;
}

// The watch cupboard searched: the drawers shut, the glazed door swung open to the right, seen
// edge-on, and the bare shelves inside.
Cover WatchCupboardOpen(float u, float v)
{
    if (const Cover top = WatchCupboardTop(u, v); top != None || v < 0.24f)
        return top;
    if (!InBox(u, v, 0.04f, 0.24f, 0.96f, 1.0f) || (v > 0.96f && u > 0.12f && u < 0.8f))
        return None;
    if (u > 0.88f)
        return OnTick(v - 0.3f, 0.2f, 0.02f) ? Detail : Light; // the open door, its glazing bars
    if (u < 0.08f || u > 0.8f || v > 0.94f)
        return Fill; // the carcass
    return OnTick(v - 0.24f, 0.24f, 0.03f) ? Fill : Detail; // bare shelves against the dark
}

const std::map<std::string, Figure>& Figures()
{
    static const std::map<std::string, Figure> figures = {
        {"candle", Candle},
        {"spectacles", Spectacles},
        {"teacup", Teacup},
        {"logbook", Logbook},
        {"watchcupboard", WatchCupboard},
        {"watchopen", WatchCupboardOpen},
    };
    return figures;
}

} // namespace

bool DrawLampRoomShape(const std::string& shape, int width, int height, std::uint32_t fill,
                       std::uint32_t edge, std::vector<std::uint32_t>& pixels)
{
    if (shape == "lamproom" || shape == "darklamp")
    {
        pixels.assign(static_cast<std::size_t>(width) * height, kOpaque);
        if (shape == "lamproom")
            DrawRoom(0, 0, width, height, fill, edge, 1.0f, 0.0f, pixels, width, 0);
        else
            DrawRoom(LampRect::left, LampRect::top, width, height, fill, edge, 0.0f, 1.0f, pixels, width, 0);
        return true;
    }
    if (shape == "darkbeam")
    {
        // Only where the beam lights the panes, so that a click elsewhere passes through.
        pixels.assign(static_cast<std::size_t>(width) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (BeamStrength(BeamRect::left + x + 0.5f, BeamRect::top + y + 0.5f) > 0.0f)
                    pixels[static_cast<std::size_t>(y) * width + x] =
                        Room(BeamRect::left + x, BeamRect::top + y, fill, edge, 0.0f, 1.0f);
        return true;
    }
    // The things to find, clicked between their parts as well.
    if (!DrawNamedFigure(Figures(), shape, width, height, fill, edge, pixels))
        return false;
    CloseGaps(width, height, edge, pixels);
    return true;
}

std::vector<std::uint32_t> DrawLampRoomPicture(const std::string& kind, int width, int height,
                                               std::istream& words)
{
    int frames = 0;
    std::string first, second;
    std::uint32_t wall = 0, sky = 0;
    const int columns = width / LampRect::width;
    if (kind != "lamplight" || !(words >> frames >> first >> second) || frames < 2 ||
        !ParseDemoColour(first, wall) || !ParseDemoColour(second, sky) || width % LampRect::width != 0 ||
        height != (frames + columns - 1) / columns * LampRect::height)
        return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    // The first half of the frames drops the lens in, the rest lights it.
    const int dropFrames = frames / 2;
    for (int frame = 0; frame < frames; ++frame)
    {
        const float drop =
            frame < dropFrames ? 1.0f - static_cast<float>(frame) / static_cast<float>(dropFrames) : 0.0f;
        const float glow = frame < dropFrames ? 0.0f
                                              : static_cast<float>(frame - dropFrames + 1) /
                                                    static_cast<float>(frames - dropFrames);
        const int row = frame / columns;
        DrawRoom(LampRect::left, LampRect::top, LampRect::width, LampRect::height, wall, sky, glow, drop,
                 pixels, width, row * LampRect::height * width + frame % columns * LampRect::width);
    }
    return pixels;
}

} // namespace HV50
