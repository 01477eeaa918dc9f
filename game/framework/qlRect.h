#pragma once

#include "core/base/TRect.h"

#include <cstdint>

namespace HV50
{

// A pixel rectangle (right and bottom exclusive) as the game's interfaces pass it.
struct qlRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr qlRect() = default;
    constexpr qlRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {
    }
    constexpr explicit qlRect(const TRect& rect)
        : left(rect.left), top(rect.top), right(rect.right), bottom(rect.bottom)
    {
    }
    constexpr TRect ToEngine() const { return {left, top, right, bottom}; }
    constexpr bool operator==(const qlRect&) const = default;
};

} // namespace HV50
