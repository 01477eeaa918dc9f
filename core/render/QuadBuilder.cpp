/*
 * Builds textured 2D quads as four coloured vertices. The transformed variant works out the
 * positions from the draw spec, then hands them to the plain one, which packs one colour for all
 * four vertices.
 */
#include "core/render/QuadBuilder.h"

#include "core/base/TColor32.h"
#include "core/base/TMat3.h"
#include "core/render/TDrawSpec.h"

namespace HV50
{

void BuildSpriteQuad(TVertexColorUv out[4], const TVec2 corners[4], const TVec2 uv[2], float alpha, float red,
                     float green, float blue)
{
    static constexpr int UIndex[4] = {0, 1, 1, 0};
    static constexpr int VIndex[4] = {0, 0, 1, 1};
    const std::uint32_t colour = TColor32(TColor(red, green, blue, alpha)).argb;
    for (int i = 0; i < 4; ++i)
        out[i] = {corners[i].x, corners[i].y, 0.1f, colour, uv[UIndex[i]].x, uv[VIndex[i]].y};
}

void BuildTransformedQuad(const TVec2& offset, TVertexColorUv out[4], TVec2 corners[4], const TVec2 uv[2],
                          const TDrawSpec& spec, float alpha, const TColor& colour)
{
    // Kept apart from corners, which receive the transformed points without the offset. A second
    // call with the same corners array would transform them again.
    TVec2 positions[4];
    for (int i = 0; i < 4; ++i)
    {
        TransformPoint2D(corners[i], corners[i], spec.transform);
        positions[i] = corners[i] + offset;
    }
    BuildSpriteQuad(out, positions, uv, alpha, colour.r, colour.g, colour.b);
}

} // namespace HV50
