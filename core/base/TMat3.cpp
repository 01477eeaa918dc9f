/*
 * Builds, combines and applies 2D transforms stored as 3x3 row-vector matrices. Rotate and Scale
 * share a helper that multiplies only the upper-left 2x2 part, while MultiplyMat3 does the full
 * product. The functions that return a reference return the matrix or vector they wrote, so calls
 * can be chained.
 */
#include "core/base/TMat3.h"

#include <cmath>

namespace HV50 {
namespace {

// The upper-left 2x2 part becomes itself times the 2x2 matrix (a, b; c, d).
void MultiplyLinearPart(TMat3& matrix, float a, float b, float c, float d) {
    float (&m)[3][3] = matrix.m;
    // All four sums are finished before the first write, because each new entry needs both old
    // entries of its row.
    const float m00 = m[0][0] * a + m[0][1] * c;
    const float m01 = m[0][0] * b + m[0][1] * d;
    const float m10 = m[1][0] * a + m[1][1] * c;
    const float m11 = m[1][0] * b + m[1][1] * d;
    m[0][0] = m00;
    m[0][1] = m01;
    m[0][2] = 0.0f;
    m[1][0] = m10;
    m[1][1] = m11;
    m[1][2] = 0.0f;
}

}  // namespace

TMat3::TMat3() { SetIdentity(); }

void TMat3::Set(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22) {
    m[0][0] = m00;
    m[0][1] = m01;
    m[0][2] = m02;
    m[1][0] = m10;
    m[1][1] = m11;
    m[1][2] = m12;
    m[2][0] = m20;
    m[2][1] = m21;
    m[2][2] = m22;
}

void TMat3::SetIdentity() { Set(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f); }

TMat3& TMat3::Rotate(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // On an identity matrix, a quarter turn gives the rows (0, 1) and (-1, 0), up to rounding, the
    // same as RotationZ.
    MultiplyLinearPart(*this, c, s, -s, c);
    return *this;
}

TMat3& TMat3::Scale(float s) {
    MultiplyLinearPart(*this, s, 0.0f, 0.0f, s);
    return *this;
}

TMat3& MultiplyMat3(TMat3& out, const TMat3& a, const TMat3& b) {
    // Since out may be a or b, writing to it directly would feed new entries into later sums.
    TMat3 product;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            product.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
        }
    }
    out = product;
    return out;
}

TVec2& TransformPoint2D(TVec2& out, const TVec2& p, const TMat3& m) {
    // With an identity 2x2 part and translation (5, 7), the point (1, 2) maps to (6, 9).
    out = TVec2(p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[2][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[2][1]);
    return out;
}

TMat3& RotationZ(TMat3& out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    out.Set(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

}  // namespace HV50
