/*
 * Checks matrix and quaternion maths, mostly by transforming points and comparing the results
 * within a tolerance. Points are row vectors on the left of the matrix, so the translation sits in
 * the last row and the left factor of a product acts first. Several functions write to an output
 * argument and also return the result, which lets the checks nest calls. Some tests pass an input
 * as the output too, and the result must not change.
 */
#include "core/base/TMat3.h"
#include "core/base/TMat4.h"
#include "core/base/TQuat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace HV50 {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectMatrixNear(const TMat4& actual, const TMat4& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "entry " << i << j;
        }
    }
}

void ExpectNear(const TVec3& actual, const TVec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectNear(const TVec2& actual, const TVec2& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void ExpectNear(const TQuat& actual, const TQuat& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// The same rotation: q or -q.
void ExpectSameRotation(const TQuat& actual, const TQuat& expected, float tolerance = 1e-5f) {
    // A negative dot product means the signs are opposite, so the quaternion is flipped before its
    // components are compared.
    const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    ExpectNear(dot < 0 ? ScaleQuat(-1, actual) : actual, expected, tolerance);
}

TMat4 Translation(float x, float y, float z) {
    // A new TMat4 is the identity, so only the translation row has to be set.
    TMat4 m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

TMat4 Scaling(float s) {
    TMat4 m;
    // Entry [3][3] stays 1, so the scale leaves translation and w alone.
    m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
    return m;
}

TQuat Normalized(TQuat q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return ScaleQuat(1.0f / length, q);
}

TEST(Mat4, ProductsApplyTheLeftMatrixFirst) {
    // Moving first takes x = 1 to (1 + 1) * 2 = 4; scaling first takes it to 1 * 2 + 1 = 3.
    TMat4 translateThenScale;
    MultiplyMat4(translateThenScale, Translation(1, 0, 0), Scaling(2));
    TMat4 scaleThenTranslate;
    MultiplyMat4(scaleThenTranslate, Scaling(2), Translation(1, 0, 0));

    TVec3 out;
    ExpectNear(TransformPoint(out, {1, 0, 0}, translateThenScale), {4, 0, 0});
    ExpectNear(TransformPoint(out, {1, 0, 0}, scaleThenTranslate), {3, 0, 0});

    // Writing the product over an input gives the same result.
    TMat4 inPlace = Translation(1, 0, 0);
    MultiplyMat4(inPlace, inPlace, Scaling(2));
    ExpectMatrixNear(inPlace, translateThenScale, 0.0f);
}

TEST(Mat4, TransformsAndTranspose) {
    TMat4 m;
    m.Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);

    TVec4 v;
    // The vector picks rows 0 and 3, so x is 1 + 13 = 14 and w is 4 + 16 = 20.
    TransformVec4(v, {1, 0, 0, 1}, m);
    EXPECT_EQ(v.x, 14.0f);
    EXPECT_EQ(v.y, 16.0f);
    EXPECT_EQ(v.z, 18.0f);
    EXPECT_EQ(v.w, 20.0f);

    TVec3 p;
    // The point counts as having w = 1, so rows 1 and 3 add up: 5 + 13 = 18. There is no division
    // by the resulting w, which would be 8 + 16 = 24.
    ExpectNear(TransformPoint(p, {0, 1, 0}, m), {18, 20, 22}, 0.0f);
    // The 3x4 form reads the matrix the other way round, with the translation in the last column:
    // x is 2 + 4 = 6, y is 6 + 8 = 14 and z is 10 + 12 = 22.
    ExpectNear(TransformPoint3x4(p, {0, 1, 0}, m), {6, 14, 22}, 0.0f);

    TMat4 transposed;
    m.Transpose(transposed);
    EXPECT_EQ(transposed.m[0][3], 13.0f);
    EXPECT_EQ(transposed.m[3][0], 4.0f);
    EXPECT_EQ(transposed.m[1][2], 10.0f);
    m.Transpose(m);
    ExpectMatrixNear(m, transposed, 0.0f);

    const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    TMat4 original;
    // The matrix m was transposed in place above, so the original is recovered by transposing the
    // other copy back.
    transposed.Transpose(original);
    ExpectMatrixNear(TMat4(values), original, 0.0f);
    ExpectMatrixNear(TMat4({1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}), original, 0.0f);
}

TEST(Mat4, OrthoMapsTheScreenCorners) {
    TMat4 ortho;
    // Screen y runs down while the result runs up: 0 maps to 1 and 768 to -1. Depth from 0 to 1
    // passes through unchanged.
    ortho.SetOrtho(0, 1024, 768, 0, 0, 1);
    const struct {
        TVec3 point, expected;
    } cases[] = {
        {{0, 0, 0}, {-1, 1, 0}},
        {{1024, 768, 1}, {1, -1, 1}},
        {{512, 384, 0.5f}, {0, 0, 0.5f}},
    };
    TVec3 out;
    for (const auto& c : cases) {
        ExpectNear(TransformPoint(out, c.point, ortho), c.expected);
    }
}

TEST(Mat4, DeterminantAndInverse) {
    TMat4 diagonal;
    diagonal.Set(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1);
    // The determinant of a diagonal matrix is the product 2 * 3 * 4 * 1; exchanging two rows of
    // the identity gives -1.
    EXPECT_FLOAT_EQ(diagonal.Determinant(), 24.0f);
    TMat4 swapped;
    swapped.Set(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(swapped.Determinant(), -1.0f);

    TMat4 inverse;
    EXPECT_TRUE(Translation(1, 2, 3).Invert(inverse));
    ExpectMatrixNear(inverse, Translation(-1, -2, -3));

    TMat4 rotated;
    // The squares of x, y and z add up to 0.38, and w is the square root of 0.62, which gives the
    // quaternion unit length.
    TQuat(0.3f, -0.5f, 0.2f, 0.787401f).ToMatrix(rotated);
    TMat4 general;
    general.Set(4, 7, 2, 0, 3, 6, 1, 5, 2, 5, 3, 1, 8, 1, 9, 2);
    TMat4 affine;
    MultiplyMat4(affine, rotated, Scaling(3));
    MultiplyMat4(affine, affine, Translation(5, -6, 7));
    // The swapped matrix has a zero in its first entry, so an elimination that never exchanged
    // rows would fail on it. The inverse is tested on both sides of the product.
    for (const TMat4& m : {diagonal, swapped, rotated, general, affine}) {
        ASSERT_TRUE(m.Invert(inverse));
        TMat4 product;
        ExpectMatrixNear(MultiplyMat4(product, m, inverse), TMat4());
        ExpectMatrixNear(MultiplyMat4(product, inverse, m), TMat4());
    }

    // Inverting into the matrix itself.
    TMat4 self = diagonal;
    self.Invert(self);
    EXPECT_FLOAT_EQ(self.m[1][1], 1.0f / 3.0f);
}

TEST(Mat4, SingularMatrixInvertsToIdentity) {
    TMat4 zeroRow;
    zeroRow.Set(1, 2, 3, 4, 0, 0, 0, 0, 9, 10, 11, 12, 13, 14, 15, 16);
    TMat4 repeatedRow;
    repeatedRow.Set(1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1);
    for (const TMat4& m : {zeroRow, repeatedRow}) {
        // The output starts as a scale by 5, so an identity afterwards proves that a failed Invert
        // still writes its result.
        TMat4 out = Scaling(5);
        EXPECT_FALSE(m.Invert(out));
        ExpectMatrixNear(out, TMat4(), 0.0f);
    }
}

TEST(Mat3, RotateScaleAndProducts) {
    TMat3 rotation;
    rotation.Rotate(kPi / 2);
    TVec2 out;
    ExpectNear(TransformPoint2D(out, {1, 0}, rotation), {0, 1});

    TMat3 placed;
    // Rotate and Scale change only the 2x2 part and keep the position. The point (1, 0) turns to
    // (0, 1) and lands at (5, 7); scaled by 2, it lands at (5, 8).
    placed.m[2][0] = 5;
    placed.m[2][1] = 6;
    placed.Rotate(kPi / 2);
    ExpectNear(TransformPoint2D(out, {1, 0}, placed), {5, 7});
    placed.Scale(2);
    ExpectNear(TransformPoint2D(out, {1, 0}, placed), {5, 8});
    EXPECT_EQ(placed.m[2][0], 5.0f);
    EXPECT_EQ(placed.m[2][1], 6.0f);

    // m02 and m12 are cleared, row 2 is kept.
    TMat3 projective;
    projective.Set(1, 0, 7, 0, 1, 8, 3, 4, 9);
    projective.Scale(3);
    EXPECT_EQ(projective.m[0][2], 0.0f);
    EXPECT_EQ(projective.m[1][2], 0.0f);
    EXPECT_EQ(projective.m[2][2], 9.0f);

    TMat3 turn;
    RotationZ(turn, kPi / 2);
    TMat3 shift;
    shift.m[2][0] = 10;
    // Turning first gives (0, 1), then (10, 1); shifting first gives (11, 0), which turns to (0,
    // 11).
    TMat3 turnThenShift;
    MultiplyMat3(turnThenShift, turn, shift);
    TMat3 shiftThenTurn;
    MultiplyMat3(shiftThenTurn, shift, turn);
    ExpectNear(TransformPoint2D(out, {1, 0}, turnThenShift), {10, 1}, 1e-5f);
    ExpectNear(TransformPoint2D(out, {1, 0}, shiftThenTurn), {0, 11}, 1e-5f);
    MultiplyMat3(turn, turn, shift);
    ExpectNear(TransformPoint2D(out, {1, 0}, turn), {10, 1}, 1e-5f);
}

TEST(Quat, MatrixMatchesTheRotation) {
    // A unit quaternion holds the sine and cosine of half the angle, and for a quarter turn both
    // are the square root of 0.5.
    const float h = std::sqrt(0.5f);
    TMat4 m;
    TQuat(0, 0, h, h).ToMatrix(m);  // a quarter turn about z
    TVec3 out;
    ExpectNear(TransformPoint(out, {1, 0, 0}, m), {0, 1, 0});
    TQuat(h, 0, 0, h).ToMatrix(m);  // a quarter turn about x
    ExpectNear(TransformPoint(out, {0, 1, 0}, m), {0, 0, 1});
}

TEST(Quat, MatrixRoundTrip) {
    // Each of the four branches of the conversion, and general rotations.
    const TQuat cases[] = {
        {0, 0, 0, 1},
        {1, 0, 0, 0},
        {0, 1, 0, 0},
        {0, 0, 1, 0},
        Normalized({0.3f, -0.5f, 0.2f, 0.78f}),
        Normalized({0.9f, 0.1f, -0.2f, 0.05f}),
        Normalized({-0.1f, 0.8f, 0.3f, -0.1f}),
        Normalized({0.2f, 0.1f, -0.95f, 0.1f}),
    };
    // The largest component is w, x, y and z in turn, first on its own and then mixed with the
    // others, so that each branch is taken.
    for (const TQuat& q : cases) {
        TMat4 m;
        q.ToMatrix(m);
        m.m[0][3] = 4;  // a translation column is ignored
        m.m[3][0] = 5;  // and so is a translation row
        // The conversion may return q or -q, so the comparison has to accept both signs.
        ExpectSameRotation(TQuat::FromMatrix(m), q);

        // Rows scaled by 2 (determinant 8) are re-orthonormalised first.
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                m.m[i][j] *= 2;
            }
        }
        ExpectSameRotation(TQuat::FromMatrix(m), q);
    }
}

TEST(Quat, SlerpEndPointsAndPaths) {
    const TQuat a = Normalized({0.3f, -0.5f, 0.2f, 0.78f});
    const TQuat b = Normalized({-0.1f, 0.3f, 0.5f, 0.8f});  // dot with a about 0.54
    // The negated quaternion is the same rotation, but its dot product with a is negative, about
    // -0.54. SlerpQuat must flip one side, or it would take the longer way round.
    const TQuat negated = ScaleQuat(-1, b);
    TQuat out;
    ExpectNear(SlerpQuat(out, a, b, 0), a, 1e-6f);
    ExpectNear(SlerpQuat(out, a, b, 1), b, 1e-6f);
    // Against -b the shorter arc ends at b itself.
    ExpectNear(SlerpQuat(out, a, negated, 1), b, 1e-6f);
    ExpectNear(SlerpQuat(out, a, negated, 0), a, 1e-6f);

    // A quarter of the way through the arc around z: half-angle phi gives angle phi / 4.
    // Below the threshold (cos 0.15 < 0.99) the path is spherical; above it (cos 0.1) it is
    // the renormalised chord, measurably off the arc.
    const struct {
        float halfAngle;
        bool spherical;
    } cases[] = {{0.15f, true}, {0.1f, false}, {1.2f, true}};
    const TQuat identity;
    for (const auto& c : cases) {
        const TQuat turned(0, 0, std::sin(c.halfAngle), std::cos(c.halfAngle));
        SlerpQuat(out, identity, turned, 0.25f);
        const float arcAngle = c.halfAngle / 4;
        // The chord mixes (0, 1) and (sin, cos) of the half-angle with weights 0.75 and 0.25.
        // Normalising changes the length but not the direction, so atan2 of the mix gives the
        // angle expected.
        const float chordAngle = std::atan2(0.25f * std::sin(c.halfAngle), 0.75f + 0.25f * std::cos(c.halfAngle));
        const float expected = c.spherical ? arcAngle : chordAngle;
        // If the two angles were closer than this, the 1e-6 tolerance below could not tell which
        // path was taken.
        ASSERT_GT(std::fabs(arcAngle - chordAngle), 1e-5f);
        EXPECT_NEAR(out.z, std::sin(expected), 1e-6f) << "half-angle " << c.halfAngle;
        EXPECT_NEAR(out.w, std::cos(expected), 1e-6f) << "half-angle " << c.halfAngle;
    }

    // Equal and opposite inputs take the linear path and stay finite.
    for (const TQuat& other : {a, ScaleQuat(-1, a)}) {
        // Between equal inputs the angle is 0, and the spherical formula would divide by its sine.
        // The opposite input becomes the same case once its sign is flipped.
        ExpectSameRotation(SlerpQuat(out, a, other, 0.3f), a, 1e-6f);
    }
}

}  // namespace
}  // namespace HV50
