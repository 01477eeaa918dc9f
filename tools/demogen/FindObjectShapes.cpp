#include "tools/demogen/FindObjectShapes.h"

#include "tools/demogen/UnitFigures.h"

#include <cmath>
#include <map>

namespace HV50
{

namespace
{

using namespace figures;

// --- the harbour crate: the lamp's spares and the keeper's tools ----------------------------

Cover Wick(float u, float v)
{
    if (InBox(u, v, 0.1f, 0.04f, 0.9f, 0.17f) || InBox(u, v, 0.1f, 0.83f, 0.9f, 0.96f))
        return Detail; // the reel's flanges
    if (InBox(u, v, 0.2f, 0.17f, 0.8f, 0.83f))
        return OnTick(v, 0.09f, 0.025f) ? Detail : Light; // the wound wick
    return InBar(u, v, 0.8f, 0.55f, 0.97f, 0.9f, 0.05f) ? Light : None; // its loose end
}

Cover Matchbox(float u, float v)
{
    if (InBox(u, v, 0.04f, 0.4f, 0.8f, 0.94f))
        return InBox(u, v, 0.18f, 0.52f, 0.66f, 0.82f) ? Light : Fill; // the box and its label
    if (InBox(u, v, 0.5f, 0.3f, 0.97f, 0.42f))
        return Detail; // the drawer pushed out
    for (const float at : {0.56f, 0.68f, 0.8f})
    {
        if (InDisc(u, v, at, 0.1f, 0.06f))
            return Detail; // a match head
        if (InBox(u, v, at - 0.025f, 0.1f, at + 0.025f, 0.3f))
            return Light;
    }
    return None;
}

Cover Spanner(float u, float v)
{
    // An open jaw at each end of a bar from the lower left to the upper right.
    const bool jaw1 = InDisc(u, v, 0.18f, 0.82f, 0.17f) && !InDisc(u, v, 0.08f, 0.92f, 0.1f);
    const bool jaw2 = InDisc(u, v, 0.82f, 0.18f, 0.17f) && !InDisc(u, v, 0.92f, 0.08f, 0.1f);
    if (jaw1 || jaw2)
        return Fill;
    return InBar(u, v, 0.22f, 0.78f, 0.78f, 0.22f, 0.07f) ? (InBar(u, v, 0.35f, 0.65f, 0.65f, 0.35f, 0.02f) ? Light : Fill)
                                                         : None;
}

Cover Chimney(float u, float v)
{
    // The lamp's glass chimney: a bulb low down, a long neck.
    const float du = std::fabs(u - 0.5f);
    if (v < 0.04f || v > 0.97f)
        return None;
    const float reach = v > 0.55f ? 0.2f + 0.25f * std::sin((v - 0.55f) / 0.42f * 3.14159f) : 0.2f;
    if (du > reach)
        return None;
    if (v < 0.09f || v > 0.92f)
        return Detail; // the rims
    return du > reach - 0.06f ? Fill : Light;
}

Cover Funnel(float u, float v)
{
    if (InBox(u, v, 0.02f, 0.05f, 0.98f, 0.14f))
        return Detail; // the rim
    if (InPolygon(u, v, {{0.05f, 0.14f}, {0.95f, 0.14f}, {0.58f, 0.6f}, {0.42f, 0.6f}}))
        return OnTick(v, 0.16f, 0.03f) ? Light : Fill;
    return InBox(u, v, 0.43f, 0.6f, 0.57f, 0.96f) ? Fill : None; // the spout
}

Cover Pliers(float u, float v)
{
    if (InDisc(u, v, 0.5f, 0.42f, 0.09f))
        return Detail; // the pivot
    if (InPolygon(u, v, {{0.42f, 0.42f}, {0.58f, 0.42f}, {0.54f, 0.03f}, {0.46f, 0.03f}}))
        return Light; // the jaws
    if (InBar(u, v, 0.46f, 0.46f, 0.18f, 0.95f, 0.08f) || InBar(u, v, 0.54f, 0.46f, 0.82f, 0.95f, 0.08f))
        return Fill; // the handles
    return None;
}

Cover Brush(float u, float v)
{
    if (InPolygon(u, v, {{0.42f, 0.36f}, {0.64f, 0.58f}, {0.98f, 0.24f}, {0.76f, 0.02f}}))
        return OnTick(u + v, 0.07f, 0.025f) ? Detail : Light; // the bristles
    return InBar(u, v, 0.05f, 0.95f, 0.53f, 0.47f, 0.07f) ? Fill : None; // the handle
}

Cover Scissors(float u, float v)
{
    if (InDisc(u, v, 0.5f, 0.42f, 0.06f))
        return Detail; // the screw
    if (InRing(u, v, 0.28f, 0.78f, 0.09f, 0.19f) || InRing(u, v, 0.72f, 0.78f, 0.09f, 0.19f))
        return Fill; // the bows
    if (InBar(u, v, 0.36f, 0.64f, 0.66f, 0.03f, 0.065f) || InBar(u, v, 0.64f, 0.64f, 0.34f, 0.03f, 0.065f))
        return Light; // the blades
    return None;
}

// --- the boat: what the crew left on deck -----------------------------------------------------

Cover Hook(float u, float v)
{
    if (InRing(u, v, 0.62f, 0.1f, 0.03f, 0.09f))
        return Detail; // the eye
    if (InBox(u, v, 0.56f, 0.18f, 0.7f, 0.66f))
        return Fill; // the shank
    if (v > 0.62f && InRing(u, v, 0.43f, 0.66f, 0.13f, 0.27f))
        return Fill; // the bend
    return InPolygon(u, v, {{0.16f, 0.66f}, {0.3f, 0.66f}, {0.36f, 0.46f}}) ? Detail : None; // the barb
}

Cover Float(float u, float v)
{
    if (!InDisc(u, v, 0.5f, 0.52f, 0.46f))
        return InRing(u, v, 0.5f, 0.06f, 0.02f, 0.06f) ? Detail : None; // the net's knot on top
    if (OnTick(u + v + 2.0f, 0.22f, 0.03f) || OnTick(u - v + 2.0f, 0.22f, 0.03f))
        return Detail; // the netting round the glass
    return InDisc(u, v, 0.36f, 0.36f, 0.1f) ? Light : Fill;
}

Cover Oar(float u, float v)
{
    if (InBar(u, v, 0.04f, 0.04f, 0.14f, 0.14f, 0.06f))
        return Detail; // the grip
    if (InBar(u, v, 0.66f, 0.66f, 0.9f, 0.9f, 0.12f))
        return Fill; // the blade
    return InBar(u, v, 0.1f, 0.1f, 0.66f, 0.66f, 0.045f) ? Light : None; // the loom
}

Cover Lifering(float u, float v)
{
    if (!InRing(u, v, 0.5f, 0.5f, 0.24f, 0.48f))
        return None;
    if (InRing(u, v, 0.5f, 0.5f, 0.35f, 0.37f))
        return Detail; // the grab line
    const float angle = std::atan2(v - 0.5f, u - 0.5f) + 3.14159f;
    return static_cast<int>(angle / 1.5708f) % 2 ? Fill : Light; // red and white quarters
}

Cover Fish(float u, float v)
{
    if (InDisc(u, v, 0.2f, 0.44f, 0.045f))
        return Detail; // the eye
    if (InEllipse(u, v, 0.44f, 0.5f, 0.38f, 0.26f))
        return std::fabs(u - 0.3f) < 0.015f && std::fabs(v - 0.5f) < 0.18f ? Detail
               : v > 0.58f                                                  ? Light
                                                                            : Fill;
    return InPolygon(u, v, {{0.78f, 0.5f}, {0.98f, 0.2f}, {0.98f, 0.8f}}) ? Fill : None; // the tail
}

Cover Bucket(float u, float v)
{
    if (v < 0.32f && InRing(u, v, 0.5f, 0.32f, 0.3f, 0.36f))
        return Detail; // the handle
    if (!InPolygon(u, v, {{0.12f, 0.3f}, {0.88f, 0.3f}, {0.76f, 0.96f}, {0.24f, 0.96f}}))
        return None;
    return std::fabs(v - 0.42f) < 0.03f || std::fabs(v - 0.84f) < 0.03f ? Detail : Fill; // the hoops
}

Cover Spyglass(float u, float v)
{
    // Three drawn tubes along a diagonal, wider towards the object glass.
    const float t = (u + (1.0f - v)) / 2.0f;
    const float half = t < 0.4f ? 0.06f : t < 0.7f ? 0.08f : 0.1f;
    if (!InBar(u, v, 0.08f, 0.92f, 0.92f, 0.08f, half))
        return None;
    if (std::fabs(t - 0.4f) < 0.02f || std::fabs(t - 0.7f) < 0.02f || t > 0.88f)
        return Detail; // the brass rings
    return t < 0.4f ? Light : Fill;
}

// --- the hall cupboard: the keeper's pantry ---------------------------------------------------

Cover Teapot(float u, float v)
{
    if (InDisc(u, v, 0.5f, 0.13f, 0.06f) || InBox(u, v, 0.36f, 0.2f, 0.64f, 0.3f))
        return Detail; // the lid and its knob
    if (InEllipse(u, v, 0.5f, 0.62f, 0.32f, 0.32f))
        return std::fabs(v - 0.55f) < 0.03f ? Light : Fill;
    if (InBar(u, v, 0.78f, 0.62f, 0.97f, 0.34f, 0.05f))
        return Fill; // the spout
    return u < 0.22f && InRing(u, v, 0.2f, 0.6f, 0.08f, 0.16f) ? Fill : None; // the handle
}

Cover Jar(float u, float v)
{
    if (InBox(u, v, 0.14f, 0.04f, 0.86f, 0.24f))
        return OnTick(u, 0.14f, 0.07f) != OnTick(v, 0.1f, 0.05f) ? Light : Detail; // the checked cloth
    if (!InBox(u, v, 0.2f, 0.24f, 0.8f, 0.96f))
        return None;
    return InBox(u, v, 0.3f, 0.48f, 0.7f, 0.74f) ? Light : Fill; // the label
}

Cover Mug(float u, float v)
{
    if (InBox(u, v, 0.1f, 0.12f, 0.7f, 0.94f))
        return v < 0.2f ? Detail : std::fabs(v - 0.5f) < 0.05f ? Light : Fill;
    return u > 0.68f && InRing(u, v, 0.7f, 0.52f, 0.12f, 0.24f) ? Fill : None; // the handle
}

Cover Bread(float u, float v)
{
    const bool loaf = InEllipse(u, v, 0.5f, 0.5f, 0.47f, 0.32f) || InBox(u, v, 0.03f, 0.5f, 0.97f, 0.9f);
    if (!loaf || v < 0.16f)
        return None;
    for (const float at : {0.3f, 0.5f, 0.7f})
        if (InBar(u, v, at - 0.06f, 0.3f, at + 0.06f, 0.5f, 0.025f))
            return Detail; // the slashes in the crust
    return v > 0.78f ? Detail : Fill;
}

Cover Plate(float u, float v)
{
    if (!InEllipse(u, v, 0.5f, 0.5f, 0.48f, 0.46f))
        return None;
    if (!InEllipse(u, v, 0.5f, 0.5f, 0.4f, 0.38f))
        return OnTick(std::atan2(v - 0.5f, u - 0.5f) + 4.0f, 0.4f, 0.2f) ? Fill : Light; // the painted rim
    return InEllipse(u, v, 0.5f, 0.5f, 0.36f, 0.34f) ? Light : Detail;
}

Cover Egg(float u, float v)
{
    if (InPolygon(u, v, {{0.2f, 0.62f}, {0.8f, 0.62f}, {0.6f, 0.8f}, {0.62f, 0.97f}, {0.38f, 0.97f}, {0.4f, 0.8f}}))
        return std::fabs(v - 0.95f) < 0.03f ? Detail : Fill; // the egg cup
    return InEllipse(u, v, 0.5f, 0.4f, 0.26f, 0.36f) ? Light : None; // the shell
}

Cover Cheese(float u, float v)
{
    if (!InPolygon(u, v, {{0.03f, 0.55f}, {0.9f, 0.2f}, {0.97f, 0.3f}, {0.97f, 0.85f}, {0.03f, 0.85f}}))
        return None;
    for (const auto& hole : {std::pair{0.3f, 0.7f}, {0.62f, 0.62f}, {0.82f, 0.74f}, {0.78f, 0.45f}})
        if (InDisc(u, v, hole.first, hole.second, 0.06f))
            return Detail;
    return v < 0.58f - (u - 0.03f) * 0.36f + 0.06f ? Light : Fill; // the cut face, lit
}

Cover Apple(float u, float v)
{
    if (InBar(u, v, 0.5f, 0.24f, 0.56f, 0.04f, 0.03f))
        return Detail; // the stalk
    if (InEllipse(u, v, 0.7f, 0.12f, 0.14f, 0.06f))
        return Detail; // the leaf
    if (!InDisc(u, v, 0.37f, 0.58f, 0.3f) && !InDisc(u, v, 0.63f, 0.58f, 0.3f))
        return None;
    return InDisc(u, v, 0.3f, 0.44f, 0.08f) ? Light : Fill;
}

// --- the hall cabinet: put away for a stormy night --------------------------------------------

Cover Pipe(float u, float v)
{
    if (InBox(u, v, 0.06f, 0.3f, 0.38f, 0.36f))
        return Detail; // the bowl's rim
    if (InBox(u, v, 0.08f, 0.36f, 0.36f, 0.75f) || InEllipse(u, v, 0.22f, 0.75f, 0.14f, 0.16f))
        return Fill; // the bowl
    return InBar(u, v, 0.32f, 0.74f, 0.96f, 0.46f, 0.05f) ? Detail : None; // the stem
}

Cover Watch(float u, float v)
{
    if (InRing(u, v, 0.5f, 0.1f, 0.04f, 0.09f) || InBox(u, v, 0.44f, 0.12f, 0.56f, 0.2f))
        return Detail; // the bow and the crown
    if (!InDisc(u, v, 0.5f, 0.58f, 0.4f))
        return None;
    if (!InDisc(u, v, 0.5f, 0.58f, 0.32f))
        return Fill; // the case
    if (InBar(u, v, 0.5f, 0.58f, 0.5f, 0.34f, 0.025f) || InBar(u, v, 0.5f, 0.58f, 0.66f, 0.62f, 0.025f))
        return Detail; // the hands
    const float angle = std::atan2(v - 0.58f, u - 0.5f) + 4.0f;
    return !InDisc(u, v, 0.5f, 0.58f, 0.27f) && OnTick(angle, 0.5236f, 0.08f) ? Detail : Light;
}

Cover Whistle(float u, float v)
{
    if (InRing(u, v, 0.12f, 0.28f, 0.05f, 0.11f))
        return Detail; // the lanyard's ring
    if (InDisc(u, v, 0.68f, 0.56f, 0.1f))
        return Detail; // the sound hole
    if (InDisc(u, v, 0.68f, 0.56f, 0.3f))
        return Fill;
    return InBox(u, v, 0.06f, 0.42f, 0.6f, 0.64f) ? Light : None; // the mouthpiece
}

Cover Flask(float u, float v)
{
    if (InBox(u, v, 0.38f, 0.03f, 0.62f, 0.18f))
        return Detail; // the cap
    if (!InBox(u, v, 0.14f, 0.18f, 0.86f, 0.96f))
        return None;
    const bool corner = (u < 0.22f || u > 0.78f) && (v < 0.26f || v > 0.88f);
    if (corner)
        return None;
    return InBox(u, v, 0.26f, 0.3f, 0.4f, 0.8f) ? Light : Fill;
}

Cover Barometer(float u, float v)
{
    if (!InDisc(u, v, 0.5f, 0.5f, 0.48f))
        return None;
    if (!InDisc(u, v, 0.5f, 0.5f, 0.36f))
        return Fill; // the carved wooden ring
    if (InBar(u, v, 0.5f, 0.5f, 0.28f, 0.3f, 0.025f))
        return Detail; // the needle, pointing at storm
    const float angle = std::atan2(v - 0.5f, u - 0.5f) + 4.0f;
    return !InDisc(u, v, 0.5f, 0.5f, 0.3f) && OnTick(angle, 0.3f, 0.06f) ? Detail : Light;
}

// --- the storm locker: what the keeper grabs when the wind rises -----------------------------

Cover Souwester(float u, float v)
{
    if (InEllipse(u, v, 0.5f, 0.74f, 0.48f, 0.16f))
        return std::fabs(v - 0.72f) < 0.03f ? Detail : Fill; // the brim, longer at the back
    return InPolygon(u, v, {{0.24f, 0.7f}, {0.3f, 0.18f}, {0.5f, 0.1f}, {0.7f, 0.18f}, {0.76f, 0.7f}}) ? Fill
                                                                                                      : None;
}

Cover Boots(float u, float v)
{
    for (const float left : {0.04f, 0.5f})
    {
        if (InBox(u, v, left, 0.86f, left + 0.44f, 0.96f))
            return Detail; // the sole
        if (InBox(u, v, left, 0.06f, left + 0.24f, 0.86f) || InEllipse(u, v, left + 0.26f, 0.78f, 0.18f, 0.12f))
            return InBox(u, v, left, 0.06f, left + 0.24f, 0.14f) ? Light : Fill;
    }
    return None;
}

Cover Glove(float u, float v)
{
    if (InBox(u, v, 0.24f, 0.8f, 0.76f, 0.98f))
        return Detail; // the cuff
    if (InEllipse(u, v, 0.5f, 0.6f, 0.28f, 0.26f))
        return Fill; // the palm
    for (const float at : {0.29f, 0.43f, 0.57f, 0.71f})
        if (InBar(u, v, at, 0.55f, at, 0.12f, 0.065f))
            return Fill; // the fingers
    return InBar(u, v, 0.26f, 0.66f, 0.06f, 0.42f, 0.07f) ? Fill : None; // the thumb
}

Cover Foghorn(float u, float v)
{
    if (InDisc(u, v, 0.16f, 0.5f, 0.15f))
        return OnTick(v, 0.08f, 0.03f) ? Detail : Fill; // the bellows
    if (InBox(u, v, 0.9f, 0.04f, 0.97f, 0.96f))
        return Detail; // the mouth
    return InPolygon(u, v, {{0.28f, 0.42f}, {0.28f, 0.58f}, {0.9f, 0.96f}, {0.9f, 0.04f}}) ? Light : None;
}

Cover Flare(float u, float v)
{
    if (InBar(u, v, 0.5f, 0.1f, 0.62f, 0.01f, 0.03f))
        return Detail; // the fuse
    if (InBox(u, v, 0.3f, 0.08f, 0.7f, 0.2f))
        return Detail; // the cap
    if (!InBox(u, v, 0.34f, 0.2f, 0.66f, 0.96f))
        return None;
    return InBox(u, v, 0.34f, 0.5f, 0.66f, 0.64f) ? Light : Fill; // the striped label
}

Cover Axe(float u, float v)
{
    if (InPolygon(u, v, {{0.46f, 0.1f}, {0.74f, 0.08f}, {0.97f, 0.0f}, {0.97f, 0.5f}, {0.74f, 0.34f}, {0.46f, 0.3f}}))
        return u > 0.9f ? Detail : Light; // the head and its edge
    return InBar(u, v, 0.2f, 0.96f, 0.56f, 0.12f, 0.06f) ? Fill : None; // the helve
}

Cover Mallet(float u, float v)
{
    if (InBox(u, v, 0.06f, 0.08f, 0.94f, 0.4f))
        return u < 0.14f || u > 0.86f ? Detail : Fill; // the head, its ends bound
    return InBox(u, v, 0.43f, 0.4f, 0.57f, 0.98f) ? Light : None; // the handle
}

// --- the workshop's tool rack: the keeper's instruments --------------------------------------

Cover Sextant(float u, float v)
{
    if (InBox(u, v, 0.3f, 0.18f, 0.74f, 0.28f))
        return Detail; // the telescope
    if (v > 0.6f && InRing(u, v, 0.5f, 0.06f, 0.78f, 0.9f))
        return OnTick(u, 0.06f, 0.02f) ? Detail : Light; // the scaled arc
    if (InBar(u, v, 0.5f, 0.06f, 0.12f, 0.72f, 0.04f) || InBar(u, v, 0.5f, 0.06f, 0.88f, 0.72f, 0.04f) ||
        InBar(u, v, 0.5f, 0.06f, 0.5f, 0.9f, 0.035f))
        return Fill; // the frame and the index arm
    return InDisc(u, v, 0.5f, 0.06f, 0.06f) ? Detail : None;
}

Cover Dividers(float u, float v)
{
    if (InDisc(u, v, 0.5f, 0.12f, 0.1f))
        return Detail; // the hinge
    if (InBar(u, v, 0.5f, 0.12f, 0.16f, 0.96f, 0.055f) || InBar(u, v, 0.5f, 0.12f, 0.84f, 0.96f, 0.055f))
        return Fill; // the legs
    return std::fabs(v - 0.55f) < 0.025f && std::fabs(u - 0.5f) < 0.2f ? Light : None; // the set screw's bar
}

Cover Hourglass(float u, float v)
{
    if (InBox(u, v, 0.06f, 0.02f, 0.94f, 0.12f) || InBox(u, v, 0.06f, 0.88f, 0.94f, 0.98f))
        return Detail; // the end boards
    if (InBox(u, v, 0.1f, 0.12f, 0.18f, 0.88f) || InBox(u, v, 0.82f, 0.12f, 0.9f, 0.88f))
        return Detail; // the pillars
    const float neck = 0.05f + 0.3f * std::fabs(v - 0.5f) / 0.38f;
    if (std::fabs(u - 0.5f) > neck)
        return None;
    return v > 0.68f || (v < 0.42f && v > 0.3f) ? Fill : Light; // the sand below and what is left above
}

Cover Magnifier(float u, float v)
{
    if (InBar(u, v, 0.62f, 0.62f, 0.95f, 0.95f, 0.08f))
        return Detail; // the handle
    if (InRing(u, v, 0.4f, 0.4f, 0.3f, 0.38f))
        return Fill; // the rim
    return InDisc(u, v, 0.4f, 0.4f, 0.3f) ? Light : None; // the glass
}

Cover Ruler(float u, float v)
{
    // A folding rule lying from the lower left to the upper right.
    if (!InBar(u, v, 0.04f, 0.86f, 0.96f, 0.14f, 0.09f))
        return None;
    const float t = (u - 0.04f) * 0.79f - (v - 0.86f) * 0.62f;
    const float across = (u - 0.04f) * 0.62f + (v - 0.86f) * 0.79f;
    return OnTick(t + 1.0f, 0.06f, 0.015f) && across < -0.02f ? Detail : Fill;
}

Cover Thermometer(float u, float v)
{
    if (InDisc(u, v, 0.5f, 0.82f, 0.11f))
        return Detail; // the bulb
    if (InBox(u, v, 0.46f, 0.4f, 0.54f, 0.82f))
        return Detail; // the mercury
    if (InBox(u, v, 0.42f, 0.08f, 0.58f, 0.82f))
        return Light; // the tube
    if (!InBox(u, v, 0.2f, 0.02f, 0.8f, 0.98f))
        return None;
    return OnTick(v, 0.08f, 0.015f) && u > 0.62f && u < 0.72f ? Detail : Fill; // the board and its scale
}

Cover PlumbBob(float u, float v)
{
    if (InBox(u, v, 0.47f, 0.0f, 0.53f, 0.3f))
        return Detail; // the line
    if (InPolygon(u, v, {{0.5f, 0.98f}, {0.18f, 0.54f}, {0.32f, 0.3f}, {0.68f, 0.3f}, {0.82f, 0.54f}}))
        return std::fabs(v - 0.5f) < 0.04f ? Light : Fill;
    return None;
}

Cover SetSquare(float u, float v)
{
    if (!InPolygon(u, v, {{0.04f, 0.96f}, {0.04f, 0.04f}, {0.96f, 0.96f}}))
        return None;
    if (InPolygon(u, v, {{0.24f, 0.8f}, {0.24f, 0.44f}, {0.6f, 0.8f}}))
        return Faint; // the hole in the middle
    return v > 0.88f && OnTick(u, 0.08f, 0.02f) ? Detail : Fill;
}

// --- the lamp room's storm locker: a long watch -----------------------------------------------

Cover Inkwell(float u, float v)
{
    if (InBox(u, v, 0.34f, 0.2f, 0.66f, 0.3f))
        return Detail; // the ink at the neck
    if (InBox(u, v, 0.3f, 0.3f, 0.7f, 0.42f))
        return Fill; // the neck
    if (!InEllipse(u, v, 0.5f, 0.7f, 0.44f, 0.3f) && !InBox(u, v, 0.06f, 0.7f, 0.94f, 0.96f))
        return None;
    return InBox(u, v, 0.3f, 0.6f, 0.7f, 0.8f) ? Light : Fill;
}

Cover BiscuitTin(float u, float v)
{
    if (InBox(u, v, 0.02f, 0.18f, 0.98f, 0.34f))
        return Detail; // the lid
    if (!InBox(u, v, 0.06f, 0.34f, 0.94f, 0.94f))
        return None;
    for (const auto& dot : {std::pair{0.25f, 0.55f}, {0.5f, 0.7f}, {0.75f, 0.55f}, {0.38f, 0.82f}, {0.63f, 0.82f}})
        if (InDisc(u, v, dot.first, dot.second, 0.07f))
            return Light; // the painted flowers
    return Fill;
}

Cover Clock(float u, float v)
{
    if (InDisc(u, v, 0.22f, 0.1f, 0.1f) || InDisc(u, v, 0.78f, 0.1f, 0.1f))
        return Fill; // the bells
    if (InBox(u, v, 0.12f, 0.78f, 0.88f, 0.96f))
        return Detail; // the foot
    if (!InDisc(u, v, 0.5f, 0.46f, 0.38f))
        return None;
    if (!InDisc(u, v, 0.5f, 0.46f, 0.31f))
        return Fill;
    if (InBar(u, v, 0.5f, 0.46f, 0.5f, 0.22f, 0.03f) || InBar(u, v, 0.5f, 0.46f, 0.68f, 0.5f, 0.03f))
        return Detail;
    return Light;
}

// --- the hall in the storm --------------------------------------------------------------------

Cover Telegram(float u, float v)
{
    if (!InBox(u, v, 0.06f, 0.04f, 0.94f, 0.96f))
        return None;
    if (InBox(u, v, 0.14f, 0.1f, 0.86f, 0.22f))
        return Fill; // the printed head
    if (v > 0.3f && v < 0.86f && u > 0.16f && u < 0.84f && OnTick(v, 0.08f, 0.025f))
        return Detail; // the pasted strips of text
    return std::fabs(v - 0.5f) < 0.006f ? Detail : Light; // the fold
}

// --- the furniture searched ----------------------------------------------------------------

Cover Emptied(float u, float v)
{
    // A cupboard or locker standing open: the doors swung out to both sides, bare shelves inside.
    if (InBox(u, v, 0.0f, 0.0f, 1.0f, 0.08f))
        return Detail; // the cornice
    if (!InBox(u, v, 0.0f, 0.08f, 1.0f, 1.0f))
        return None;
    if (u < 0.12f || u > 0.88f)
        return OnTick(v, 0.3f, 0.02f) ? Detail : Light; // the open doors, seen edge-on
    if (u < 0.16f || u > 0.84f || v > 0.96f)
        return Fill; // the carcass
    return OnTick(v + 0.1f, 0.22f, 0.025f) ? Fill : Detail; // the empty shelves against the dark
}

Cover CrateOpen(float u, float v)
{
    if (u < 0.06f || u > 0.94f || v > 0.94f || InBox(u, v, 0.0f, 0.2f, 1.0f, 0.3f))
        return Fill; // the sides and the top board
    if (v < 0.2f)
        return InBar(u, v, 0.08f, 0.18f, 0.92f, 0.02f, 0.05f) ? Light : None; // the lid leaning behind
    if (OnTick(u * 3.0f + v * 7.0f, 0.5f, 0.12f))
        return Light; // straw in the emptied crate
    return Detail;
}

Cover LockedDoor(float u, float v)
{
    if (v > 0.98f || !InBox(u, v, 0.04f, 0.0f, 0.96f, 1.0f))
        return None;
    if (v < 0.34f && !InEllipse(u, v, 0.5f, 0.34f, 0.46f, 0.34f))
        return None; // the arched top
    if (InBox(u, v, 0.66f, 0.5f, 0.86f, 0.66f))
        return InEllipse(u, v, 0.76f, 0.56f, 0.03f, 0.02f) || InBox(u, v, 0.75f, 0.56f, 0.77f, 0.61f) ? Detail
                                                                                                     : Light;
    return OnTick(u, 0.18f, 0.02f) || std::fabs(v - 0.3f) < 0.015f || std::fabs(v - 0.8f) < 0.015f ? Detail
                                                                                                       : Fill;
}

const std::map<std::string, Figure>& Figures()
{
    static const std::map<std::string, Figure> figures = {
        {"wick", Wick},           {"matchbox", Matchbox},       {"spanner", Spanner},
        {"chimney", Chimney},     {"funnel", Funnel},           {"pliers", Pliers},
        {"brush", Brush},         {"scissors", Scissors},       {"hook", Hook},
        {"float", Float},         {"oar", Oar},                 {"lifering", Lifering},
        {"fish", Fish},           {"bucket", Bucket},           {"spyglass", Spyglass},
        {"teapot", Teapot},       {"jar", Jar},                 {"mug", Mug},
        {"bread", Bread},         {"plate", Plate},             {"egg", Egg},
        {"cheese", Cheese},       {"apple", Apple},             {"pipe", Pipe},
        {"watch", Watch},         {"whistle", Whistle},         {"flask", Flask},
        {"barometer", Barometer}, {"souwester", Souwester},     {"boots", Boots},
        {"glove", Glove},         {"foghorn", Foghorn},         {"flare", Flare},
        {"axe", Axe},             {"mallet", Mallet},           {"sextant", Sextant},
        {"dividers", Dividers},   {"hourglass", Hourglass},     {"magnifier", Magnifier},
        {"ruler", Ruler},         {"thermometer", Thermometer}, {"plumbbob", PlumbBob},
        {"setsquare", SetSquare}, {"inkwell", Inkwell},         {"biscuittin", BiscuitTin},
        {"clock", Clock},         {"telegram", Telegram},       {"emptied", Emptied},
        {"crateopen", CrateOpen}, {"lockeddoor", LockedDoor},
    };
    return figures;
}

} // namespace

bool DrawFindObjectShape(const std::string& shape, int width, int height, std::uint32_t fill, std::uint32_t edge,
                         std::vector<std::uint32_t>& pixels)
{
    // Every one of them is clicked: between its parts as well.
    if (!figures::DrawNamedFigure(Figures(), shape, width, height, fill, edge, pixels))
        return false;
    figures::CloseGaps(width, height, edge, pixels);
    return true;
}

} // namespace HV50
