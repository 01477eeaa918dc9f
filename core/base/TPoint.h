/*
 * Holds a pair of integer coordinates, zero by default, that can be built and compared in constant
 * expressions.
 */
#pragma once

#include <cstdint>

namespace HV50 {

// A pixel position.
struct TPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(std::int32_t x, std::int32_t y) : x(x), y(y) {}

    constexpr bool operator==(const TPoint&) const = default;
};

}  // namespace HV50
