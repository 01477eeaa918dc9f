/*
 * Converts between rotation matrices and quaternions and interpolates between two quaternions.
 * FromMatrix works on a copy, rebuilding its axes first if they do not look like a pure rotation.
 * ToMatrix uses the same row-vector layout, so for a unit quaternion a round trip gives the same
 * rotation, though possibly with all four signs flipped.
 */
#include "core/base/TQuat.h"

#include <algorithm>
#include <cmath>

namespace HV50 {
namespace {

TVec3 UpperRow(const TMat4& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

void SetUpperRow(TMat4& m, int row, const TVec3& v) {
    m.m[row][0] = v.x;
    m.m[row][1] = v.y;
    m.m[row][2] = v.z;
}

TVec4 AsVec4(const TQuat& q) { return {q.x, q.y, q.z, q.w}; }
TQuat AsQuat(const TVec4& v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

TQuat TQuat::FromMatrix(const TMat4& matrix) {
    TMat4 m = matrix;
    // With these entries at 0, the determinant is that of the upper 3x3 part times m[3][3], and
    // the translation row has no effect on it.
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
    // A uniform scale of 2 gives a determinant of 8 and is rebuilt here. Row 0 keeps its
    // direction, row 2 is made perpendicular to rows 0 and 1, and row 1 is then derived from those
    // two. A mirrored matrix, near -1, also ends up as a proper rotation.
    if (std::fabs(m.Determinant() - 1.0f) > 0.01f) {
        const TVec3 row0 = UpperRow(m, 0).Normalize();
        const TVec3 row2 = Cross(row0, UpperRow(m, 1)).Normalize();
        SetUpperRow(m, 0, row0);
        SetUpperRow(m, 2, row2);
        SetUpperRow(m, 1, Cross(row2, row0));
    }

    const auto& e = m.m;
    const float trace = e[0][0] + e[1][1] + e[2][2];
    TQuat q;
    // Divide by the largest of the four terms, so that s stays well away from 0.
    if (trace > 0.0f) {
        // Here s is four times w. The identity has trace 3, so s is 4 and the result is (0, 0, 0,
        // 1).
        const float s = 2.0f * std::sqrt(trace + 1.0f);
        q = {(e[1][2] - e[2][1]) / s, (e[2][0] - e[0][2]) / s, (e[0][1] - e[1][0]) / s, s / 4.0f};
    } else if (e[0][0] > e[1][1] && e[0][0] > e[2][2]) {
        // A half turn about x has the diagonal 1, -1, -1, so s is 2 * sqrt(4) = 4 and x comes out
        // as 1.
        const float s = 2.0f * std::sqrt(1.0f + e[0][0] - e[1][1] - e[2][2]);
        q = {s / 4.0f, (e[1][0] + e[0][1]) / s, (e[2][0] + e[0][2]) / s, (e[1][2] - e[2][1]) / s};
    } else if (e[1][1] > e[2][2]) {
        const float s = 2.0f * std::sqrt(1.0f + e[1][1] - e[0][0] - e[2][2]);
        q = {(e[1][0] + e[0][1]) / s, s / 4.0f, (e[2][1] + e[1][2]) / s, (e[2][0] - e[0][2]) / s};
    } else {
        const float s = 2.0f * std::sqrt(1.0f + e[2][2] - e[0][0] - e[1][1]);
        q = {(e[2][0] + e[0][2]) / s, (e[2][1] + e[1][2]) / s, s / 4.0f, (e[0][1] - e[1][0]) / s};
    }
    return q;
}

TMat4& TQuat::ToMatrix(TMat4& out) const {
    // These formulas assume unit length. With z and w both about 0.7071, the first row becomes (0,
    // 1, 0), a quarter turn from x toward y.
    out.Set(1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y, 0.0f,  //
            2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x, 0.0f,  //
            2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y, 0.0f,  //
            0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

TQuat& SlerpQuat(TQuat& out, const TQuat& a, const TQuat& b, float t) {
    const TVec4 from = AsVec4(a);
    const TVec4 to = AsVec4(b);
    const float d = std::clamp(Dot4(from, to), -1.0f, 1.0f);
    // Going toward -b when the dot product is negative takes the shorter arc.
    const float sign = d < 0.0f ? -1.0f : 1.0f;
    const float cosine = std::fabs(d);
    // The limit corresponds to an angle of about 8 degrees between the two quaternions.
    if (cosine < 0.99f) {
        const float theta = std::acos(cosine);
        const float sine = std::sin(theta);
        // At t = 0 the weights are 1 and 0. At t = 1 they are 0 and sign, giving b or -b, which
        // stand for the same rotation.
        out = AsQuat(from * (std::sin((1.0f - t) * theta) / sine) + to * (sign * std::sin(t * theta) / sine));
    } else {
        // sin(theta) is too small to divide by; the chord is a close match to the arc.
        out = AsQuat((from * (1.0f - t) + to * (sign * t)).Normalize());
    }
    return out;
}

}  // namespace HV50
