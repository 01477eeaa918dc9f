/*
 * Turns game-space rectangles into device settings: a pixel viewport, the decision whether scissor
 * testing is needed, and a 2D projection. The three public functions are independent and keep no
 * state, so results depend on the arguments alone. Viewport arithmetic runs in 64-bit integers and
 * doubles, and negative values become 0 only at the end.
 */
#include "core/render/DeviceViewport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace HV50
{

namespace
{

// Nearest integer, halves rounding up.
std::int64_t RoundHalfUp(double value)
{
    return static_cast<std::int64_t>(std::floor(value + 0.5));
}

std::uint32_t NonNegative(std::int64_t value)
{
    // A negative value cast directly would wrap to a huge unsigned size or position.
    return static_cast<std::uint32_t>(std::max<std::int64_t>(value, 0));
}

} // namespace

D3DViewport ComputeDeviceViewport(const TRect& rect, const TRect& renderArea, const TViewPlacement& placement)
{
    const std::int64_t areaWidth = renderArea.right - renderArea.left;
    const std::int64_t areaHeight = renderArea.bottom - renderArea.top;
    // The start stays at or before the area's last pixel: in an area 800 wide, a rectangle from
    // 900 to 1000 gives left 799, right 800 and width 1.
    const std::int64_t left = std::min<std::int64_t>(std::max(rect.left, 0), areaWidth - 1);
    const std::int64_t top = std::min<std::int64_t>(std::max(rect.top, 0), areaHeight - 1);
    const std::int64_t right = std::min<std::int64_t>(rect.right, areaWidth);
    const std::int64_t bottom = std::min<std::int64_t>(rect.bottom, areaHeight);

    std::int64_t x = left + placement.offset.x;
    std::int64_t y = top + placement.offset.y;
    // A rectangle that ends before its clamped start gets size 0: from -50 to -10, left is 0,
    // right is -10 and the width is 0.
    std::int64_t width = std::max(right, left) - left;
    std::int64_t height = std::max(bottom, top) - top;
    if (placement.hosted)
    {
        const double s = placement.scale;
        x = RoundHalfUp(static_cast<double>(x) * s);
        y = RoundHalfUp(static_cast<double>(y) * s);
        width = RoundHalfUp(static_cast<double>(width) * s);
        height = RoundHalfUp(static_cast<double>(height) * s);
        // The checks below divide by the scale, so a zero scale skips them.
        if (s != 0.0)
        {
            // The end is compared in unscaled units, then the width is cut and the position kept.
            // With scale 0.5 and a back buffer of 800, x 100 and width 800 become 50 and 400; 450
            // / 0.5 = 900 is too far, so the width becomes 400 - 50 = 350.
            if (placement.backBufferWidth < static_cast<double>(x + width) / s)
                width = RoundHalfUp(s * placement.backBufferWidth) - x;
            if (placement.backBufferHeight < static_cast<double>(y + height) / s)
                height = RoundHalfUp(s * placement.backBufferHeight) - y;
        }
    }
    return {NonNegative(x), NonNegative(y), NonNegative(width), NonNegative(height), 0.0f, 1.0f};
}

bool ClipCutsArea(const TRect& clip, const TRect& renderArea)
{
    return clip.left > renderArea.left || clip.top > renderArea.top || clip.right < renderArea.right ||
           clip.bottom < renderArea.bottom;
}

TMat4 ComputeOrthoProjection(const TRect& viewport, const TRect& renderArea, float nearZ, float farZ)
{
    // All four edges are measured from the viewport's own corner: a viewport from -20 to 780 in an
    // area from 0 to 800 gives left 20 and right 800.
    const int left = viewport.left < renderArea.left ? renderArea.left - viewport.left : 0;
    const int top = viewport.top < renderArea.top ? renderArea.top - viewport.top : 0;
    const int right =
        viewport.right > renderArea.right ? renderArea.right - viewport.left : viewport.right - viewport.left;
    const int bottom = viewport.bottom > renderArea.bottom ? renderArea.bottom - viewport.top
                                                           : viewport.bottom - viewport.top;
    TMat4 projection;
    projection.SetOrtho(static_cast<float>(left) + 0.5f, static_cast<float>(right) + 0.5f,
                        static_cast<float>(bottom) + 0.5f, static_cast<float>(top) + 0.5f, nearZ, farZ);
    return projection;
}

} // namespace HV50
