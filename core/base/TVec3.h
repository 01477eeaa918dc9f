/*
 * Provides 3D vector arithmetic on plain floats. The compound operators do the work, and the free
 * operators take their left operand by value, change that copy and return it. Length, Normalize
 * and Cross4 in TVec4.h build on these basics.
 */
#pragma once

#include "core/base/TVec2.h"

#include <cmath>

namespace HV50 {

// Only declared here, because TVec4.h includes this header and defines the conversion itself.
struct TVec4;

// A 3D float vector.
struct TVec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr TVec3() = default;
    constexpr TVec3(float x, float y, float z) : x(x), y(y), z(z) {}
    constexpr TVec3(const TVec2& v, float z) : x(v.x), y(v.y), z(z) {}
    // Keeps the first three components; defined in TVec4.h, which a caller holding a TVec4 includes.
    explicit TVec3(const TVec4& v);

    constexpr TVec3& operator+=(const TVec3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    constexpr TVec3& operator-=(const TVec3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    constexpr TVec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr TVec3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    constexpr TVec3 operator-() const { return {-x, -y, -z}; }
    // Exact, component by component.
    constexpr bool operator==(const TVec3&) const = default;

    // Needs no square root, so it is the cheaper choice for comparing lengths.
    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // Scales to unit length in place; a zero vector stays zero.
    TVec3& Normalize() {
        const float length = Length();
        // Dividing by a zero length would fill the vector with NaN. Otherwise (3, 0, 4) has length
        // 5 and becomes (0.6, 0, 0.8).
        if (length != 0.0f) {
            *this /= length;
        }
        return *this;
    }
};

constexpr TVec3 operator+(TVec3 a, const TVec3& b) { return a += b; }
constexpr TVec3 operator-(TVec3 a, const TVec3& b) { return a -= b; }
constexpr TVec3 operator*(TVec3 v, float s) { return v *= s; }
constexpr TVec3 operator*(float s, TVec3 v) { return v *= s; }

constexpr float Dot(const TVec3& a, const TVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Cross of (1, 0, 0) and (0, 1, 0) is (0, 0, 1); swapping the arguments flips the sign.
constexpr TVec3 Cross(const TVec3& a, const TVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Stands here because TVec3 must be complete; inline lets several sources include it.
inline TVec2::TVec2(const TVec3& v) : x(v.x), y(v.y) {}

}  // namespace HV50
