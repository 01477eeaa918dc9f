#pragma once

#include "core/base/TColor.h"
#include "core/base/TVec2.h"
#include "core/render/TVertexArray.h"

namespace HV50
{

// Fills the four vertices (format 2) of a textured 2D quad. Corner i takes u from uv[a] and v
// from uv[b] with (a, b) = (0, 0), (1, 0), (1, 1), (0, 1): corner 0 shows the top-left of the
// uv rectangle. Alpha and the colour tint are held to 0..1 before packing, so a tint slightly
// above 1 stays white; z is 0.1.
void BuildSpriteQuad(TVertexColorUv out[4], const TVec2 corners[4], const TVec2 uv[2], float alpha, float red,
                     float green, float blue);

struct TDrawSpec;

// The same quad after mapping each corner through the draw spec's transform (the mapped corner is
// written back) and moving it by the offset. The colour's own alpha is not used; alpha is.
void BuildTransformedQuad(const TVec2& offset, TVertexColorUv out[4], TVec2 corners[4], const TVec2 uv[2],
                          const TDrawSpec& spec, float alpha, const TColor& colour);

} // namespace HV50
