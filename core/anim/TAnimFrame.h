#pragma once

#include "core/base/TString.h"

#include <cstdint>
#include <vector>

namespace HV50
{

// A named point of a frame, in pixels from the frame's top-left corner.
struct TAnimFrameAnchor
{
    TString name;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// One frame of an animated texture: a rectangle of the whole image, its pivot, anchors, an
// optional transform applied before the draw's own, and an alpha.
struct TAnimFrame
{
    // The first transform value that marks "no transform".
    static constexpr float NoTransform = -10000000.0f;

    bool HasTransform() const { return transform[0] != NoTransform; }

    TString name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t registrationX = 0;
    std::int32_t registrationY = 0;
    std::vector<TAnimFrameAnchor> anchors;
    // a, b, c, d, tx, ty: the rows (a, b, 0), (c, d, 0), (tx, ty, 1).
    float transform[6] = {NoTransform, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float alpha = 1.0f;
};

} // namespace HV50
