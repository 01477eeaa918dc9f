#include "tools/demogen/HallShapes.h"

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

constexpr std::uint32_t Opaque = 0xff000000;

Cover OilCan(float u, float v)
{
    if (InDisc(u, v, 0.42f, 0.3f, 0.07f))
        return Detail; // the cap
    if (InBar(u, v, 0.66f, 0.62f, 0.95f, 0.18f, 0.035f))
        return Fill; // the spout
    if (InRing(u, v, 0.16f, 0.62f, 0.1f, 0.15f) && u < 0.2f)
        return Detail; // the handle
    if (InBox(u, v, 0.18f, 0.4f, 0.68f, 0.95f) || InDisc(u, v, 0.42f, 0.42f, 0.12f))
        return InBox(u, v, 0.18f, 0.62f, 0.68f, 0.7f) ? Light : Fill;
    return None;
}

Cover Rope(float u, float v)
{
    // Three turns of a coil, each strand twisted, round a shadowed core: solid to the middle,
    // where a player clicks it.
    const float r = std::hypot(u - 0.5f, v - 0.5f);
    if (r > 0.48f)
        return InBar(u, v, 0.5f, 0.04f, 0.62f, 0.0f, 0.04f) ? Fill : None;
    if (r < 0.16f)
        return Detail;
    const float angle = std::atan2(v - 0.5f, u - 0.5f);
    const float turn = std::fmod(r * 9.4f, 1.0f);
    if (turn < 0.12f)
        return Detail;
    return std::sin(angle * 14.0f + r * 40.0f) > 0.7f ? Light : Fill;
}

Cover Screwdriver(float u, float v)
{
    if (InBox(u, v, 0.02f, 0.22f, 0.42f, 0.78f))
        return std::fmod(u * 10.0f, 1.0f) < 0.2f ? Detail : Fill; // the grooved handle
    if (InBox(u, v, 0.42f, 0.44f, 0.9f, 0.56f))
        return Light; // the shaft
    if (InBox(u, v, 0.9f, 0.4f, 0.98f, 0.6f) && std::fabs(v - 0.5f) < 0.1f - (u - 0.9f))
        return Detail; // the blade
    return None;
}

Cover Hinge(float u, float v)
{
    if (!InBox(u, v, 0.06f, 0.04f, 0.94f, 0.96f))
        return None;
    if (std::fabs(u - 0.5f) < 0.1f)
        return std::fmod(v * 6.0f, 1.0f) < 0.12f ? Detail : Light; // the knuckle
    if (InDisc(u, v, 0.25f, 0.22f, 0.08f) || InDisc(u, v, 0.75f, 0.78f, 0.08f) || InDisc(u, v, 0.25f, 0.78f, 0.08f) ||
        InDisc(u, v, 0.75f, 0.22f, 0.08f))
        return Detail; // the screws
    return Fill;
}

Cover Latch(float u, float v)
{
    if (InBox(u, v, 0.0f, 0.4f, 0.62f, 0.6f))
        return Light; // the bolt
    if (!InBox(u, v, 0.3f, 0.1f, 0.95f, 0.9f))
        return None;
    if (InDisc(u, v, 0.72f, 0.25f, 0.09f) || InDisc(u, v, 0.72f, 0.75f, 0.09f))
        return InBox(u, v, 0.66f, 0.23f, 0.78f, 0.27f) || InBox(u, v, 0.66f, 0.73f, 0.78f, 0.77f) ? Fill : Detail;
    return Fill;
}

Cover Cupboard(float u, float v)
{
    if (InBox(u, v, 0.0f, 0.0f, 1.0f, 0.08f))
        return Detail; // the cornice
    if (!InBox(u, v, 0.04f, 0.08f, 0.96f, 1.0f))
        return None;
    if (std::fabs(u - 0.5f) < 0.015f)
        return Detail; // between the doors
    if (InDisc(u, v, 0.44f, 0.55f, 0.03f) || InDisc(u, v, 0.56f, 0.55f, 0.03f))
        return Light; // the knobs
    const bool panel = InBox(u, v, 0.12f, 0.16f, 0.42f, 0.46f) || InBox(u, v, 0.58f, 0.16f, 0.88f, 0.46f) ||
                       InBox(u, v, 0.12f, 0.62f, 0.42f, 0.92f) || InBox(u, v, 0.58f, 0.62f, 0.88f, 0.92f);
    return panel ? Light : Fill;
}

// The storm locker: one tall painted door on iron strap hinges, louvred vents top and bottom to air
// the wet oilskins, and a brass hasp: nothing like the pantry's panelled pair of doors.
bool LockerVent(float u, float v)
{
    return InBox(u, v, 0.22f, 0.1f, 0.8f, 0.3f) || InBox(u, v, 0.22f, 0.74f, 0.8f, 0.9f);
}

Cover Locker(float u, float v)
{
    if (InBox(u, v, 0.0f, 0.0f, 1.0f, 0.04f))
        return Detail; // the top rail
    if (!InBox(u, v, 0.03f, 0.04f, 0.97f, 1.0f))
        return None;
    if (u < 0.07f || u > 0.93f || v > 0.97f)
        return Detail; // the carcass round the door
    if ((std::fabs(v - 0.2f) < 0.015f || std::fabs(v - 0.82f) < 0.015f) && u < 0.5f)
        return Detail; // the strap hinges
    if (InBox(u, v, 0.8f, 0.47f, 0.88f, 0.57f))
        return InBox(u, v, 0.83f, 0.5f, 0.85f, 0.54f) ? Detail : Light; // the hasp and its staple
    if (LockerVent(u, v))
        return OnTick(v, 0.03f, 0.012f) ? Detail : Light; // the slats
    return Fill;
}

// The locker standing open: its door swung round to the left, seen edge-on with its hinges, and
// inside the bare pegs the oilskins hung on and an empty boot shelf.
Cover LockerOpen(float u, float v)
{
    if (InBox(u, v, 0.0f, 0.0f, 1.0f, 0.04f))
        return Detail; // the top rail
    if (!InBox(u, v, 0.0f, 0.04f, 1.0f, 1.0f))
        return None;
    if (u < 0.1f)
        return std::fabs(v - 0.2f) < 0.015f || std::fabs(v - 0.82f) < 0.015f ? Detail : Light; // the door
    if (u < 0.15f || u > 0.93f || v > 0.96f)
        return Fill; // the carcass
    if (InBox(u, v, 0.15f, 0.12f, 0.93f, 0.15f) || InBox(u, v, 0.15f, 0.72f, 0.93f, 0.75f))
        return Fill; // the peg rail and the boot shelf
    if (v > 0.15f && v < 0.22f && OnTick(u + 0.05f, 0.18f, 0.03f))
        return Light; // the bare pegs
    return Detail; // the dark inside
}

Cover Cabinet(float u, float v)
{
    if (!InBox(u, v, 0.0f, 0.0f, 1.0f, 1.0f))
        return None;
    if (u < 0.04f || u > 0.96f || v < 0.05f || v > 0.95f || std::fabs(u - 0.5f) < 0.012f)
        return Detail; // the carcass and the meeting doors
    // The doors' boards.
    return std::fmod(u * 8.0f, 1.0f) < 0.06f ? Detail : Fill;
}

Cover Shelf(float u, float v)
{
    if (u < 0.05f || u > 0.95f || v < 0.05f || v > 0.95f)
        return Fill; // the carcass
    const float row = std::fmod(v * 3.0f, 1.0f);
    if (row > 0.9f)
        return Light; // a board
    return Detail; // the dark inside
}

// The workshop's tool rack: a pegboard in a frame with two ledges, the instruments hanging on
// it as pale outlines; searched, the bare pegs.
Cover ToolRack(float u, float v, bool hung)
{
    if (u < 0.05f || u > 0.95f || v < 0.04f || v > 0.96f)
        return Fill; // the frame
    if (std::fabs(v - 0.48f) < 0.025f || std::fabs(v - 0.9f) < 0.025f)
        return Light; // the ledges
    if (hung && (InBar(u, v, 0.2f, 0.12f, 0.32f, 0.4f, 0.03f) || InRing(u, v, 0.55f, 0.25f, 0.07f, 0.11f) ||
                 InBox(u, v, 0.72f, 0.12f, 0.8f, 0.42f) || InBar(u, v, 0.25f, 0.56f, 0.45f, 0.84f, 0.035f) ||
                 InDisc(u, v, 0.7f, 0.7f, 0.09f)))
        return Light; // the instruments' outlines
    if (OnTick(u + 0.04f, 0.1f, 0.02f) && OnTick(v + 0.02f, 0.1f, 0.015f))
        return Fill; // the pegs
    return Detail; // the board
}

Cover Pulley(float u, float v)
{
    if (InBox(u, v, 0.44f, 0.0f, 0.56f, 0.2f))
        return Detail; // the hook to the beam
    if (InRing(u, v, 0.5f, 0.55f, 0.3f, 0.42f))
        return Fill; // the wheel's rim
    if (InDisc(u, v, 0.5f, 0.55f, 0.08f))
        return Detail; // the hub
    if (InRing(u, v, 0.5f, 0.55f, 0.0f, 0.3f) && (std::fabs(u - 0.5f) < 0.03f || std::fabs(v - 0.55f) < 0.03f))
        return Fill; // the spokes
    return InBar(u, v, 0.5f, 0.2f, 0.5f, 0.3f, 0.05f) ? Detail : None;
}

// The pulley's rope, in a layer of 180 x 236 whose wheel lies where the pulley's does in its own
// 100 x 110 layer, 40 pixels in from the left: the rope runs in the wheel's groove and down both
// sides to a sling 120 pixels below the hub, round a crate below it.
Cover Hoist(float u, float v)
{
    const float x = u * 180.0f;
    const float y = v * 236.0f;
    const float fromHub = std::hypot(x - 90.0f, y - 60.5f);
    const float side = std::fabs(x - 90.0f);
    if ((y <= 60.5f && fromHub >= 35.0f && fromHub <= 41.0f) || (y > 60.5f && y < 125.0f && side >= 35.0f && side <= 41.0f))
        return Fill; // the rope
    if (y >= 118.0f && y < 128.0f && side < 72.0f)
        return Fill; // the sling
    return (y >= 128.0f && y < 200.0f && side >= 66.0f && side < 72.0f) ? Fill : None;
}

Cover LensGlass(float u, float v)
{
    if (!InDisc(u, v, 0.5f, 0.5f, 0.46f))
        return None;
    return InBar(u, v, 0.3f, 0.38f, 0.42f, 0.24f, 0.05f) ? Light : Fill; // a glint
}

// The lamp's lens mount: a ring held by a lug on either side, where the lamp takes it.
bool OnLug(float u, float v)
{
    return InBox(u, v, 0.0f, 0.44f, 0.08f, 0.56f) || InBox(u, v, 0.92f, 0.44f, 1.0f, 0.56f);
}

Cover LensFrame(float u, float v)
{
    if (OnLug(u, v))
        return Detail;
    if (InRing(u, v, 0.5f, 0.5f, 0.34f, 0.45f))
        return Fill;
    return InDisc(u, v, 0.5f, 0.5f, 0.34f) ? Faint : None; // the empty middle, clicked as the frame
}

// The glass in its mount (drawn in the glass's colour, the mount in the edge colour): the ridged
// rings of a lighthouse lens round a plain middle, nothing like a watch's face.
Cover FramedLens(float u, float v)
{
    if (OnLug(u, v))
        return Detail;
    const float r = std::hypot(u - 0.5f, v - 0.5f);
    if (r > 0.45f)
        return None;
    if (r > 0.36f)
        return Detail; // the mount
    return r > 0.08f && OnTick(r, 0.07f, 0.022f) ? Light : Fill;
}

Cover Workbench(float u, float v)
{
    if (InBox(u, v, 0.0f, 0.0f, 1.0f, 0.16f))
        return Light; // the top
    if (InBox(u, v, 0.04f, 0.16f, 0.12f, 1.0f) || InBox(u, v, 0.88f, 0.16f, 0.96f, 1.0f))
        return Fill; // the legs
    return InBox(u, v, 0.04f, 0.7f, 0.96f, 0.76f) ? Detail : None; // the stretcher
}

const std::map<std::string, Figure>& Figures()
{
    static const std::map<std::string, Figure> figures = {
        {"oilcan", OilCan},     {"rope", Rope},           {"screwdriver", Screwdriver},
        {"hinge", Hinge},       {"latch", Latch},         {"cupboard", Cupboard},
        {"cabinet", Cabinet},   {"shelf", Shelf},         {"pulley", Pulley},
        {"locker", Locker},     {"lockeropen", LockerOpen},
        {"toolrack", [](float u, float v) { return ToolRack(u, v, true); }},
        {"toolrackbare", [](float u, float v) { return ToolRack(u, v, false); }},
        {"lensglass", LensGlass}, {"lensframe", LensFrame}, {"framedlens", FramedLens},
        {"workbench", Workbench}, {"hoist", Hoist},
    };
    return figures;
}

// The hall's ground floor: courses of stone, flagstones below, a round window and the stair.
std::uint32_t HallAt(int x, int y, int width, int height, std::uint32_t fill, std::uint32_t edge)
{
    const int floor = height * 70 / 100;
    const float u = static_cast<float>(x) / static_cast<float>(width);
    const float v = static_cast<float>(y) / static_cast<float>(height);
    // The window, moonlit glass behind bars, below the level's title and clear of the cabinet.
    if (InDisc(u * 4.0f / 3.0f, v, 0.62f, 0.24f, 0.08f))
        return std::fabs(u * 4.0f / 3.0f - 0.62f) < 0.006f || std::fabs(v - 0.24f) < 0.006f ? edge
                                                                                           : Mix(0xff3a5a8a, 0xffd8e4f0,
                                                                                                 0.7f - v * 2.0f);
    // The stair's steps climbing to the right.
    if (u > 0.84f && y < floor)
    {
        const int step = static_cast<int>((u - 0.84f) * 40.0f);
        if (v > 0.7f - static_cast<float>(step) * 0.1f)
            return std::fmod(v * 10.0f, 1.0f) < 0.08f ? edge : Mix(fill, 0xff000000, 0.35f);
    }
    if (y >= floor)
    {
        const int row = (y - floor) / 48;
        const bool seam = (y - floor) % 48 < 3 || (x + row * 70) % 140 < 3;
        return seam ? Mix(edge, 0xff000000, 0.4f) : Mix(edge, fill, 0.08f * static_cast<float>(row % 2));
    }
    const int course = y / 40;
    const bool mortar = y % 40 < 3 || (x + course * 45) % 90 < 3;
    const float shade = 0.06f * static_cast<float>((x / 90 + course) % 3) + 0.25f * v;
    return mortar ? Mix(fill, 0xff000000, 0.45f) : Mix(fill, 0xff000000, shade);
}

// The workshop: plank walls, a beam under the ceiling, a boarded floor and the workbench on the
// right.
std::uint32_t WorkshopAt(int x, int y, int width, int height, std::uint32_t fill, std::uint32_t edge)
{
    const int floor = height * 72 / 100;
    const float benchU = (static_cast<float>(x) / static_cast<float>(width) - 0.62f) / 0.34f;
    const float benchV = (static_cast<float>(y) / static_cast<float>(height) - 0.62f) / 0.26f;
    if (benchU >= 0.0f && benchU < 1.0f && benchV >= 0.0f && benchV < 1.0f)
        switch (Workbench(benchU, benchV))
        {
        case Light: return Mix(fill, 0xffffffff, 0.35f);
        case Fill: return Mix(fill, 0xff000000, 0.3f);
        case Detail: return Mix(edge, 0xff000000, 0.3f);
        case None:
        case Faint: break;
        }
    // The beam under the ceiling runs deep enough that the level's title stands on its face,
    // clear of its edges.
    const int beamTop = height * 5 / 96;
    const int beamBottom = height * 9 / 64;
    if (y < beamTop)
        return Mix(edge, 0xff000000, 0.3f);
    if (y < beamBottom)
        return y < beamTop + 2 || y >= beamBottom - 2 ? 0xff000000 : edge; // the beam
    if (y >= floor)
        return (y - floor) % 30 < 2 ? Mix(edge, 0xff000000, 0.5f) : edge;
    const bool seam = x % 64 < 3;
    const float grain = std::sin(static_cast<float>(y) * 0.03f + static_cast<float>(x / 64) * 2.1f);
    return seam ? Mix(fill, 0xff000000, 0.5f) : Mix(fill, 0xff000000, grain > 0.92f ? 0.25f : 0.05f * (x / 64 % 3));
}

// A cabinet's inside: three boards across a dark back wall.
std::uint32_t ShelvesAt(int x, int y, int /*width*/, int height, std::uint32_t fill, std::uint32_t edge)
{
    // At least a pixel per shelf: the scene reader probes every shape at 1 x 1.
    const int shelf = std::max(1, height / 3);
    const int row = y % shelf;
    if (row > shelf - 30)
        return row > shelf - 6 ? Mix(edge, 0xff000000, 0.5f) : edge; // a board with its shadow
    return Mix(fill, 0xff000000, 0.15f * static_cast<float>(x % 128 < 3));
}

// The workshop's tool rack seen close: a dark pegboard in its frame, rows of peg holes, and the
// two ledges across it where the rack in the room has them.
std::uint32_t PegboardAt(int x, int y, int width, int height, std::uint32_t fill, std::uint32_t edge)
{
    const int frame = std::max(1, width / 40);
    if (x < frame || x >= width - frame || y < frame || y >= height - frame)
        return (x + y) % 7 == 0 ? Mix(fill, 0xff000000, 0.2f) : fill; // the frame
    for (const int ledge : {height * 46 / 100, height * 86 / 100})
    {
        if (y >= ledge && y < ledge + frame)
            return y < ledge + 3 ? Mix(fill, 0xffffffff, 0.35f) : Mix(fill, 0xffffffff, 0.15f);
        if (y >= ledge + frame && y < ledge + frame + 6)
            return Mix(edge, 0xff000000, 0.5f); // its shadow on the board
    }
    const int pitch = std::max(2, width / 32);
    const int dx = (x - frame) % pitch - pitch / 2;
    const int dy = (y - frame) % pitch - pitch / 2;
    if (dx * dx + dy * dy <= (pitch * pitch) / 64)
        return Mix(edge, 0xff000000, 0.6f); // a peg hole
    if (dx * dx + dy * dy <= (pitch * pitch) / 36)
        return Mix(edge, fill, 0.35f); // its worn rim
    return Mix(edge, fill, 0.08f * static_cast<float>((x / (pitch * 4) + y / (pitch * 3)) % 2));
}

} // namespace

bool DrawHallShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                   std::vector<std::uint32_t>& pixels)
{
    using Backdrop = std::uint32_t (*)(int, int, int, int, std::uint32_t, std::uint32_t);
    const Backdrop backdrop = shape == "hall"       ? HallAt
                              : shape == "workshop" ? WorkshopAt
                              : shape == "shelves"  ? ShelvesAt
                              : shape == "pegboard" ? PegboardAt
                                                    : nullptr;
    if (backdrop)
    {
        pixels.assign(static_cast<std::size_t>(width) * height, Opaque);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] = backdrop(x, y, width, height, fill, edge);
        return true;
    }
    if (!figures::DrawNamedFigure(Figures(), shape, width, height, fill, edge, pixels))
        return false;
    // What a player clicks answers between its parts as well; the bench and the rope round the
    // hanging crate stay as painted.
    if (shape != "workbench" && shape != "hoist")
        figures::CloseGaps(width, height, edge, pixels);
    return true;
}

} // namespace HV50
