#pragma once

#include "core/base/TMat3.h"
#include "core/base/TRect.h"
#include "core/base/TVec2.h"

#include <cstdint>

namespace HV50
{

// The draw parameters of one textured quad. A plain value: built on the stack by whoever draws,
// copied field by field, owning nothing.
struct TDrawSpec
{
    enum : std::int32_t
    {
        MirrorX = 0x1,
        MirrorY = 0x2,
        UseSourceRect = 0x4,  // draw only `source`
        CustomPivot = 0x8,    // `pivot` sits at the transform's origin; else the quad is centred on it
        MirrorInPlace = 0x10, // mirror by swapping corners instead of negating them
        Rotated = 0x20,       // the pixels are stored turned by 90 degrees
    };

    TMat3 transform; // row-vector form; the third row holds the translation
    TVec2 pivot;
    float red = 1.0f; // tint, 1 leaves a channel unchanged
    float green = 1.0f;
    float blue = 1.0f;
    float reserved = 1.0f; // not read by textures
    float alpha = 1.0f;
    TRect source; // texture pixels, used with UseSourceRect
    std::int32_t flags = 0;
    std::int32_t blendOverride = -1; // a TBlendMode for this quad; -1 keeps the current one
};

// Resets the draw spec: identity transform scaled by `scale` (the position is not scaled), no pivot,
// no tint, the alpha and flags, no source rectangle, no blend override; the position becomes the
// translation.
void DrawSpecInit(TDrawSpec& spec, const TVec2& position, float alpha, float scale, std::int32_t flags);

// Copies every field of the source into the destination.
TDrawSpec& DrawSpecCombine(TDrawSpec& destination, const TDrawSpec& source);

// The draw spec of a child drawn inside a parent: the child's transform then the parent's, alphas
// multiplied, the parent's mirror bits toggling the child's, the parent's blend override where the
// child keeps the current one. Everything else is the child's. `result` may be `child`, not
// `parent`.
void DrawSpecConcat(const TDrawSpec& child, TDrawSpec& result, const TDrawSpec& parent);

} // namespace HV50
