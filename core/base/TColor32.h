#pragma once

#include "core/base/TColor.h"

#include <cstdint>

namespace HV50 {

// A colour packed into one word: alpha in bits 24-31, then red, green and blue (ARGB).
struct TColor32 {
    std::uint32_t argb = 0;

    constexpr TColor32() = default;
    // Each byte is taken modulo 256.
    constexpr TColor32(int red, int green, int blue, int alpha)
        : argb(Byte(alpha) << 24 | Byte(red) << 16 | Byte(green) << 8 | Byte(blue)) {}
    constexpr explicit TColor32(std::uint32_t argb) : argb(argb) {}
    // Each channel times 255, truncated. Channels outside 0..1 (and NaN) are first held to
    // that range so that every input packs to a defined colour.
    constexpr explicit TColor32(const TColor& c)
        : argb(Channel(c.a) << 24 | Channel(c.r) << 16 | Channel(c.g) << 8 | Channel(c.b)) {}

    constexpr bool operator==(const TColor32&) const = default;

    constexpr std::uint32_t GetAlpha() const { return argb >> 24; }
    constexpr std::uint32_t GetRed() const { return (argb >> 16) & 0xFFu; }
    constexpr std::uint32_t GetGreen() const { return (argb >> 8) & 0xFFu; }
    constexpr std::uint32_t GetBlue() const { return argb & 0xFFu; }
    constexpr void SetAlpha(int alpha) { argb = (argb & 0x00FFFFFFu) | Byte(alpha) << 24; }

private:
    static constexpr std::uint32_t Byte(int value) { return static_cast<std::uint32_t>(value) & 0xFFu; }
    static constexpr std::uint32_t Channel(float value) {
        if (!(value > 0.0f)) {
            return 0;
        }
        if (value >= 1.0f) {
            return 255;
        }
        return static_cast<std::uint32_t>(value * 255.0);
    }
};

}  // namespace HV50
