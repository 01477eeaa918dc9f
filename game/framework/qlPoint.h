#pragma once

#include "core/base/TPoint.h"

#include <cstdint>

namespace HV50
{

// A pixel position as the game's interfaces pass it.
struct qlPoint
{
    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr qlPoint() = default;
    constexpr qlPoint(std::int32_t x, std::int32_t y) : x(x), y(y) {}
    constexpr explicit qlPoint(const TPoint& point) : x(point.x), y(point.y) {}
    constexpr TPoint ToEngine() const { return {x, y}; }
    constexpr bool operator==(const qlPoint&) const = default;
};

} // namespace HV50
