#pragma once

#include "core/base/TMat4.h"

namespace HV50 {

// A rotation as a unit quaternion; w is the scalar part. A new quaternion is the identity.
struct TQuat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr TQuat() = default;
    constexpr TQuat(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    constexpr TQuat& operator+=(const TQuat& q) {
        x += q.x;
        y += q.y;
        z += q.z;
        w += q.w;
        return *this;
    }

    // The rotation of the upper 3x3 part of m (row-vector convention). Rows that are not
    // orthonormal (determinant off 1 by more than 0.01) are re-orthonormalised first.
    static TQuat FromMatrix(const TMat4& m);
    // The rotation matrix of this quaternion, no translation.
    TMat4& ToMatrix(TMat4& out) const;
};

// q times s, component by component.
constexpr TQuat ScaleQuat(float s, const TQuat& q) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }

// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc, so t = 1 may
// give -b, the same rotation. Nearly parallel inputs blend linearly and renormalise.
TQuat& SlerpQuat(TQuat& out, const TQuat& a, const TQuat& b, float t);

}  // namespace HV50
