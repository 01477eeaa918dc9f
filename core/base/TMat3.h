#pragma once

#include "core/base/TVec2.h"

namespace HV50 {

// A 2D affine transform in the row-vector convention: (x, y) maps to
// (x m00 + y m10 + m20, x m01 + y m11 + m21); m20 and m21 hold the translation and a x b
// applies a first, then b. A new matrix is the identity.
struct TMat3 {
    float m[3][3];

    TMat3();

    void Set(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22);
    void SetIdentity();
    // Rotate and Scale change the upper-left 2x2 part (rotation or scale applied after it)
    // and keep the translation row; m02 and m12 come out 0.
    TMat3& Rotate(float angle);
    TMat3& Scale(float s);
};

// out = a x b; out may be a or b.
TMat3& MultiplyMat3(TMat3& out, const TMat3& a, const TMat3& b);
TVec2& TransformPoint2D(TVec2& out, const TVec2& p, const TMat3& m);
// A rotation by angle radians: (1, 0) turns toward (0, 1).
TMat3& RotationZ(TMat3& out, float angle);

}  // namespace HV50
