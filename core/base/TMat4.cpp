/*
 * Provides the 4x4 arithmetic for transforms: building, multiplying, transposing, inverting and
 * applying them. Results that depend on several entries are completed in a temporary before out is
 * assigned, which is what lets out be one of the inputs. Determinant and Invert both expand along
 * rows with Cross4 and Dot4.
 */
#include "core/base/TMat4.h"

namespace HV50 {

TMat4::TMat4() { SetIdentity(); }

TMat4::TMat4(const TVec4& row0, const TVec4& row1, const TVec4& row2, const TVec4& row3)
    : m{{row0.x, row0.y, row0.z, row0.w},
        {row1.x, row1.y, row1.z, row1.w},
        {row2.x, row2.y, row2.z, row2.w},
        {row3.x, row3.y, row3.z, row3.w}} {}

TMat4::TMat4(std::span<const float, 16> values) {
    for (int i = 0; i < 16; ++i) {
        // Value 6, for example, lands in row 1, column 2.
        m[i / 4][i % 4] = values[static_cast<std::size_t>(i)];
    }
}

void TMat4::Set(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
                float m21, float m22, float m23, float m30, float m31, float m32, float m33) {
    *this = TMat4({m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33});
}

void TMat4::SetIdentity() {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = i == j ? 1.0f : 0.0f;
        }
    }
}

// Each pair of bounds must differ, or a division by zero results. With left 0 and right 800, the x
// scale is 2/800 and the offset 800/-800 = -1, so 0 maps to -1 and 800 to 1. With near 1 and far
// 11, the depth scale is 0.1 and the offset -0.1, so 1 maps to 0 and 11 to 1.
void TMat4::SetOrtho(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Set(2.0f / (right - left), 0.0f, 0.0f, 0.0f,  //
        0.0f, 2.0f / (top - bottom), 0.0f, 0.0f,  //
        0.0f, 0.0f, 1.0f / (farZ - nearZ), 0.0f,  //
        (left + right) / (left - right), (top + bottom) / (bottom - top), nearZ / (nearZ - farZ), 1.0f);
}

TVec4 TMat4::Row(int index) const { return {m[index][0], m[index][1], m[index][2], m[index][3]}; }

TMat4& TMat4::Transpose(TMat4& out) const {
    TMat4 transposed;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            transposed.m[i][j] = m[j][i];
        }
    }
    out = transposed;
    return out;
}

TMat4& TMat4::operator/=(float s) {
    for (auto& row : m) {
        for (float& entry : row) {
            // The divisor is not tested here; Invert rules out zero before it divides.
            entry /= s;
        }
    }
    return *this;
}

float TMat4::Determinant() const { return Dot4(Row(0), Cross4(Row(1), Row(2), Row(3))); }

bool TMat4::Invert(TMat4& out) const {
    const TVec4 r0 = Row(0), r1 = Row(1), r2 = Row(2), r3 = Row(3);
    // The cofactor rows; their dot product with the matching row is the determinant.
    const TVec4 c0 = Cross4(r1, r2, r3);
    // Cofactor signs alternate from row to row; without the minus, the dot product with r1 would
    // be the negated determinant.
    const TVec4 c1 = -Cross4(r0, r2, r3);
    const TVec4 c2 = Cross4(r0, r1, r3);
    const TVec4 c3 = -Cross4(r0, r1, r2);
    const float determinant = Dot4(c0, r0);
    // Only an exact zero counts as singular, so a tiny determinant still gives an inverse, with
    // correspondingly large entries.
    if (determinant == 0.0f) {
        out.SetIdentity();
        return false;
    }
    // The transposed cofactors divided by the determinant form the inverse. This matrix was fully
    // read into r0 to r3 above, so overwriting it through out is harmless.
    TMat4(c0, c1, c2, c3).Transpose(out);
    out /= determinant;
    return true;
}

TMat4& MultiplyMat4(TMat4& out, const TMat4& a, const TMat4& b) {
    TMat4 product;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            product.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    out = product;
    return out;
}

TVec4& TransformVec4(TVec4& out, const TVec4& v, const TMat4& m) {
    out = v.x * m.Row(0) + v.y * m.Row(1) + v.z * m.Row(2) + v.w * m.Row(3);
    return out;
}

TVec3& TransformPoint(TVec3& out, const TVec3& p, const TMat4& m) {
    out = TVec3(p.x * m.Row(0) + p.y * m.Row(1) + p.z * m.Row(2) + m.Row(3));
    return out;
}

TVec3& TransformPoint3x4(TVec3& out, const TVec3& p, const TMat4& m) {
    const TVec4 column(p, 1.0f);
    // The fourth entry of each of these rows is multiplied by the 1 and so adds the translation;
    // the fourth row of m is not read.
    out = TVec3(Dot4(m.Row(0), column), Dot4(m.Row(1), column), Dot4(m.Row(2), column));
    return out;
}

}  // namespace HV50
