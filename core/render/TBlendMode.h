#pragma once

#include <cstdint>

namespace HV50
{

// How a draw combines with the target. Effects and the renderer keep blend modes as plain int32
// values, because effects loaded from scene files may hold -1 (not set).
enum TBlendMode : std::int32_t
{
    BlendAlpha = 0,           // ordinary alpha blending
    BlendOpaque = 1,          // no blending; the drawn alpha is opaque
    BlendAdditive = 2,        // source times its alpha added to the target
    BlendDarken = 3,          // the target darkened by the inverse source colour
    BlendMultiply = 4,        // the target multiplied by the source colour
    BlendCopy = 5,            // the colour copied; alpha as the blend-source-alpha flag says
    BlendAccumulateAlpha = 6, // alpha accumulated into the target's alpha
};

} // namespace HV50
