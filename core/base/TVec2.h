#pragma once

namespace HV50 {

struct TVec3;

// A 2D float vector.
struct TVec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr TVec2() = default;
    constexpr TVec2(float x, float y) : x(x), y(y) {}
    // Keeps x and y of a 3D vector; defined in TVec3.h, which a caller holding a TVec3 includes.
    explicit TVec2(const TVec3& v);

    constexpr TVec2& operator+=(const TVec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    constexpr TVec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr TVec2 operator-() const { return {-x, -y}; }
};

constexpr TVec2 operator+(TVec2 a, const TVec2& b) { return a += b; }
constexpr TVec2 operator*(TVec2 v, float s) { return v *= s; }

}  // namespace HV50
