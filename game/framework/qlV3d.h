#pragma once

#include "core/base/TVec3.h"

namespace HV50
{

// A 3D float vector as the game's interfaces pass it.
struct qlV3d
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr qlV3d() = default;
    constexpr qlV3d(float x, float y, float z) : x(x), y(y), z(z) {}
    constexpr explicit qlV3d(const TVec3& v) : x(v.x), y(v.y), z(v.z) {}
    constexpr TVec3 ToEngine() const { return {x, y, z}; }
    constexpr bool operator==(const qlV3d&) const = default;
};

} // namespace HV50
