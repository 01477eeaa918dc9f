#pragma once

#include "core/base/TColor32.h"

#include <cstdint>

namespace HV50
{

// A packed colour and a cursor into 32-bit pixels: a texture lock sets the cursor to the first
// pixel, and the game writes one word per pixel through it.
struct qlCColour32KV : TColor32
{
    std::uint32_t* pixels = nullptr;

    constexpr qlCColour32KV() = default;
    constexpr explicit qlCColour32KV(const TColor32& colour) : TColor32(colour) {}
};

} // namespace HV50
