#pragma once

#include "core/base/TVec3.h"

#include <cmath>

namespace HV50 {

// A 4D float vector: homogeneous points and the rows of a TMat4.
struct TVec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr TVec4() = default;
    constexpr TVec4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    constexpr TVec4(const TVec3& v, float w) : x(v.x), y(v.y), z(v.z), w(w) {}

    constexpr TVec4& operator+=(const TVec4& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        w += v.w;
        return *this;
    }
    constexpr TVec4& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    constexpr TVec4& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    constexpr TVec4 operator-() const { return {-x, -y, -z, -w}; }

    constexpr float LengthSquared() const { return x * x + y * y + z * z + w * w; }
    float Length() const { return std::sqrt(LengthSquared()); }
    // Scales to unit length in place; a zero vector stays zero.
    TVec4& Normalize() {
        const float length = Length();
        if (length != 0.0f) {
            *this /= length;
        }
        return *this;
    }
};

constexpr TVec4 operator+(TVec4 a, const TVec4& b) { return a += b; }
constexpr TVec4 operator*(TVec4 v, float s) { return v *= s; }
constexpr TVec4 operator*(float s, TVec4 v) { return v *= s; }
constexpr TVec4 operator/(TVec4 v, float s) { return v /= s; }

constexpr float Dot4(const TVec4& a, const TVec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// The vector orthogonal to three 4-vectors: each component is a signed 3x3 determinant of
// the other three columns of the matrix with rows a, b and c.
constexpr TVec4 Cross4(const TVec4& a, const TVec4& b, const TVec4& c) {
    const TVec3 columnX(a.x, b.x, c.x);
    const TVec3 columnY(a.y, b.y, c.y);
    const TVec3 columnZ(a.z, b.z, c.z);
    const TVec3 columnW(a.w, b.w, c.w);
    const auto det = [](const TVec3& p, const TVec3& q, const TVec3& r) { return Dot(p, Cross(q, r)); };
    return {det(columnY, columnZ, columnW), -det(columnX, columnZ, columnW), det(columnX, columnY, columnW),
            -det(columnX, columnY, columnZ)};
}

inline TVec3::TVec3(const TVec4& v) : x(v.x), y(v.y), z(v.z) {}

}  // namespace HV50
