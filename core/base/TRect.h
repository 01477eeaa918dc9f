#pragma once

#include <algorithm>
#include <cstdint>

namespace HV50 {

// A pixel rectangle. Right and bottom lie one past the last pixel, so the width is
// right - left and the height bottom - top; a rectangle is empty when either is not positive.
struct TRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr TRect() = default;
    constexpr TRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : left(left), top(top), right(right), bottom(bottom) {}

    constexpr bool operator==(const TRect&) const = default;

    constexpr void SetInts(std::int32_t newLeft, std::int32_t newTop, std::int32_t newRight, std::int32_t newBottom) {
        left = newLeft;
        top = newTop;
        right = newRight;
        bottom = newBottom;
    }

    // The smallest rectangle holding both; empty inputs are not treated specially.
    static constexpr TRect Union(const TRect& a, const TRect& b) {
        return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
    }
    // The overlap of both, which comes out empty when they do not meet.
    static constexpr TRect Intersect(const TRect& a, const TRect& b) {
        return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    }
};

}  // namespace HV50
