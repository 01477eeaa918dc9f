#pragma once

#include "core/base/TVec3.h"
#include "core/base/TVec4.h"

#include <span>

namespace HV50 {

// A 4x4 float transform in the row-vector convention: a point is a row vector multiplied on
// the left, the translation sits in the last row, and a x b applies a first, then b.
// A new matrix is the identity.
struct TMat4 {
    float m[4][4];

    TMat4();
    TMat4(const TVec4& row0, const TVec4& row1, const TVec4& row2, const TVec4& row3);
    // Sixteen floats row by row.
    explicit TMat4(std::span<const float, 16> values);

    void Set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
             float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    void SetIdentity();
    // Maps x from left..right and y from bottom..top to -1..1, and depth from near..far to 0..1.
    void SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ);

    TVec4 Row(int index) const;
    // Writes the transpose into out (which may be this matrix) and returns it.
    TMat4& Transpose(TMat4& out) const;
    TMat4& operator/=(float s);
    float Determinant() const;
    // Writes the inverse into out (which may be this matrix). A singular matrix has none:
    // out becomes the identity and the answer is false.
    bool Invert(TMat4& out) const;
};

// out = a x b; out may be a or b.
TMat4& MultiplyMat4(TMat4& out, const TMat4& a, const TMat4& b);
// The row vector v times m, all four components.
TVec4& TransformVec4(TVec4& out, const TVec4& v, const TMat4& m);
// (p, 1) times m, keeping x, y and z without dividing by w.
TVec3& TransformPoint(TVec3& out, const TVec3& p, const TMat4& m);
// For matrices in column layout, translation in the fourth column: the upper three rows
// times the column (p, 1).
TVec3& TransformPoint3x4(TVec3& out, const TVec3& p, const TMat4& m);

}  // namespace HV50
