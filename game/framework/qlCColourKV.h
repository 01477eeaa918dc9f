#pragma once

#include "core/base/TColor.h"

namespace HV50
{

// A float colour (r, g, b, a in 0..1) as the game's interfaces pass it; it is an engine colour.
struct qlCColourKV : TColor
{
    constexpr qlCColourKV() = default;
    constexpr qlCColourKV(float r, float g, float b, float a) : TColor(r, g, b, a) {}
    constexpr explicit qlCColourKV(const TColor& colour) : TColor(colour) {}
    constexpr const TColor& ToEngine() const { return *this; }
};

} // namespace HV50
