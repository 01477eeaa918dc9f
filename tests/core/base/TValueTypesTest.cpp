/*
 * Checks the small value types for vectors, colours, points and rectangles against results worked
 * out by hand. Inputs are mostly chosen so that floats hold the results exactly, which allows
 * plain equality; a tolerance appears where division or hue arithmetic rounds. The cases also pin
 * conventions that callers can depend on, such as the sign of cross products, channel order,
 * truncation to bytes and the form of an empty intersection.
 */
#include "core/base/TColor.h"
#include "core/base/TColor32.h"
#include "core/base/TPoint.h"
#include "core/base/TRect.h"
#include "core/base/TVec2.h"
#include "core/base/TVec3.h"
#include "core/base/TVec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace HV50 {
namespace {

// Compares by component, so a failure names the one that differs. A tolerance of 0 demands equal
// values.
void ExpectNear(const TVec3& actual, const TVec3& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectNear(const TVec4& actual, const TVec4& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

TEST(Vectors, ArithmeticAndConversions) {
    const TVec2 sum2 = (TVec2(1, 2) + TVec2(3, 5)) * 2.0f;
    EXPECT_EQ(sum2.x, 8.0f);
    EXPECT_EQ(sum2.y, 14.0f);
    // Making a TVec2 from a TVec3 drops z, so 3 has no effect on the result.
    const TVec2 fromVec3 = -TVec2(TVec3(1, 2, 3));
    EXPECT_EQ(fromVec3.x, -1.0f);
    EXPECT_EQ(fromVec3.y, -2.0f);

    const TVec3 a(1, 2, 3);
    const TVec3 b(4, 6, 8);
    EXPECT_EQ(b - a, TVec3(3, 4, 5));
    // By component: 2 - 4, 4 - 6 and 6 - 8 all give -2.
    EXPECT_EQ(2.0f * a + -b, TVec3(-2, -2, -2));
    EXPECT_EQ(b * 0.5f, TVec3(2, 3, 4));
    TVec3 scaled = b;
    scaled /= 2.0f;
    EXPECT_EQ(scaled, TVec3(2, 3, 4));
    EXPECT_NE(a, TVec3(1, 2, 3.5f));
    EXPECT_EQ(TVec3(TVec2(7, 8), 9), TVec3(7, 8, 9));
    EXPECT_EQ(TVec3(TVec4(1, 2, 3, 4)), TVec3(1, 2, 3));
    // 1 * 4 + 2 * 6 + 3 * 8 = 40.
    EXPECT_EQ(Dot(a, b), 40.0f);

    const TVec4 v = (TVec4(TVec3(1, 2, 3), 4) + TVec4(1, 1, 1, 1)) / 2.0f;
    ExpectNear(v, {1, 1.5f, 2, 2.5f}, 0.0f);
    ExpectNear(-(3.0f * v), {-3, -4.5f, -6, -7.5f}, 0.0f);
    EXPECT_EQ(Dot4(TVec4(1, 2, 3, 4), TVec4(5, 6, 7, 8)), 70.0f);
}

// The vector (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). A zero vector has no direction and
// must stay zero, where a plain division by its length would give NaN.
TEST(Vectors, NormalizeGivesUnitLengthAndKeepsZero) {
    const struct {
        TVec3 input;
        TVec3 expected;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, -2, 0}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        TVec3 v = c.input;
        v.Normalize();
        ExpectNear(v, c.expected);
    }
    EXPECT_FLOAT_EQ(TVec3(3, 0, 4).Length(), 5.0f);

    TVec4 zero;
    zero.Normalize();
    ExpectNear(zero, {0, 0, 0, 0}, 0.0f);
    // The length is the root of 4 * 4, that is 4, so each component becomes 2 / 4.
    TVec4 v4(2, 2, 2, 2);
    v4.Normalize();
    ExpectNear(v4, {0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_FLOAT_EQ(TVec4(1, 2, 2, 4).Length(), 5.0f);
}

// Swapping the operands flips the sign, as the fourth row shows, and parallel vectors give zero.
// For (1, 2, 3) and (4, 5, 6) the result is 12 - 15, 12 - 6, 5 - 8.
TEST(Vectors, CrossFollowsTheRightHandRule) {
    const struct {
        TVec3 a, b, expected;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
        {{1, 2, 3}, {2, 4, 6}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cross(c.a, c.b), c.expected);
    }
}

// Unit axes pin the sign of each output component, which orthogonality alone would leave open: a
// negated result is just as orthogonal.
TEST(Vectors, Cross4IsOrthogonalWithTheDeterminantSigns) {
    const TVec4 ex(1, 0, 0, 0), ey(0, 1, 0, 0), ez(0, 0, 1, 0), ew(0, 0, 0, 1);
    const struct {
        TVec4 a, b, c, expected;
    } cases[] = {
        {ex, ey, ez, {0, 0, 0, -1}},
        {ex, ey, ew, {0, 0, 1, 0}},
        {ex, ez, ew, {0, -1, 0, 0}},
        {ey, ez, ew, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        ExpectNear(Cross4(c.a, c.b, c.c), c.expected, 0.0f);
    }

    const TVec4 a(1, 2, 3, 4), b(-2, 0, 5, 1), c(3, -1, 2, 7);
    const TVec4 n = Cross4(a, b, c);
    // A zero vector would pass the three dot products below, so it is ruled out first.
    EXPECT_GT(n.LengthSquared(), 1.0f);
    EXPECT_FLOAT_EQ(Dot4(n, a), 0.0f);
    EXPECT_FLOAT_EQ(Dot4(n, b), 0.0f);
    EXPECT_FLOAT_EQ(Dot4(n, c), 0.0f);
}

TEST(Colors, PackedBytesAndChannels) {
    // The constructor takes red, green, blue, alpha, while the packed value holds alpha in the top
    // byte and blue in the lowest.
    const TColor32 packed(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(packed.argb, 0x78123456u);
    EXPECT_EQ(packed.GetAlpha(), 0x78u);
    EXPECT_EQ(packed.GetRed(), 0x12u);
    EXPECT_EQ(packed.GetGreen(), 0x34u);
    EXPECT_EQ(packed.GetBlue(), 0x56u);

    // Bytes are taken modulo 256, so no byte spills into its neighbour.
    EXPECT_EQ(TColor32(257, -1, 0, 511).argb, 0xFF01FF00u);

    TColor32 faded(0xFF102030u);
    faded.SetAlpha(0x80);
    EXPECT_EQ(faded.argb, 0x80102030u);
    // -1 is cut to its low byte, 0xFF, and the colour bytes stay as they were.
    faded.SetAlpha(-1);
    EXPECT_EQ(faded.argb, 0xFF102030u);
}

TEST(Colors, FloatAndPackedConvertBothWays) {
    // 0.5 * 255 is 127.5, and the fraction is dropped, giving 0x7F. Converting back therefore
    // yields 127 / 255, not 0.5.
    const TColor32 packed(TColor(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(packed.argb, 0xFFFF7F00u);
    EXPECT_EQ(TColor(packed), TColor(1.0f, 127.0f / 255.0f, 0.0f, 1.0f));

    // Every byte survives the trip through the float colour.
    for (int k = 0; k < 256; ++k) {
        // The channels get different values, so a swap would show: k = 100 gives 100, 155, 50 and
        // 222. Because fractions are dropped, a byte scaled back even slightly too low would lose
        // one.
        const TColor32 original(k, 255 - k, k / 2, 255 - k / 3);
        EXPECT_EQ(TColor32(TColor(original)), original) << "byte " << k;
    }

    // Out-of-range channels are held to 0..1 instead of wrapping.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 2 is held to 1, while -1 and NaN become 0; alpha 0.5 gives 0x7F.
    EXPECT_EQ(TColor32(TColor(2.0f, -1.0f, nan, 0.5f)).argb, 0x7FFF0000u);
}

// Hue is a fraction of the full circle: 0 is red, 1/3 green and 2/3 blue. The alpha argument
// passes through unchanged.
TEST(Colors, FromHSL) {
    const TColor red = TColor::FromHSL(0.0f, 1.0f, 0.5f, 1.0f);
    EXPECT_EQ(red.r, 1.0f);
    EXPECT_EQ(red.g, 0.0f);
    EXPECT_GE(red.b, 0.0f);
    EXPECT_LT(red.b, 0.000001f);
    EXPECT_EQ(red.a, 1.0f);

    EXPECT_EQ(TColor::FromHSL(1.0f / 3.0f, 1.0f, 0.5f, 1.0f), TColor(0, 1, 0, 1));

    const TColor blue = TColor::FromHSL(2.0f / 3.0f, 1.0f, 0.5f, 0.25f);
    EXPECT_NEAR(blue.r, 0.0f, 1e-6f);
    EXPECT_NEAR(blue.g, 0.0f, 1e-6f);
    EXPECT_NEAR(blue.b, 1.0f, 1e-6f);
    EXPECT_EQ(blue.a, 0.25f);

    // Above half lightness the mix moves toward white.
    const TColor pink = TColor::FromHSL(0.0f, 1.0f, 0.75f, 0.5f);
    // At full saturation, lightness 0.75 leaves a spread of 1 - |2 * 0.75 - 1| = 0.5 between the
    // channels, so they lie between 0.5 and 1.
    EXPECT_NEAR(pink.r, 1.0f, 1e-6f);
    EXPECT_NEAR(pink.g, 0.5f, 1e-6f);
    EXPECT_NEAR(pink.b, 0.5f, 1e-6f);

    // With no saturation the hue must not matter, and the three channels equal the lightness.
    for (float hue : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f}) {
        EXPECT_EQ(TColor::FromHSL(hue, 0.0f, 0.25f, 1.0f), TColor(0.25f, 0.25f, 0.25f, 1.0f)) << "hue " << hue;
    }
}

// An intersection takes the larger of the first two coordinates and the smaller of the last two,
// with no correction for rectangles that do not meet. The first row thus gives (20, 20, 10, 10),
// whose start lies beyond its end; a caller has to test for that to recognise an empty overlap.
TEST(Rects, UnionAndIntersect) {
    const struct {
        TRect a, b, united, overlap;
    } cases[] = {
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 30, 30}, {20, 20, 10, 10}},
        {{0, 0, 10, 10}, {5, -5, 15, 5}, {0, -5, 15, 10}, {5, 0, 10, 5}},
        {{0, 0, 10, 10}, {2, 2, 4, 4}, {0, 0, 10, 10}, {2, 2, 4, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TRect::Union(c.a, c.b), c.united);
        EXPECT_EQ(TRect::Intersect(c.a, c.b), c.overlap);
        EXPECT_EQ(TRect::Intersect(c.b, c.a), c.overlap);
    }

    TRect r;
    r.SetInts(1, 2, 3, 4);
    EXPECT_EQ(r, TRect(1, 2, 3, 4));
    EXPECT_EQ(TPoint(3, -4), TPoint(3, -4));
    EXPECT_NE(TPoint(3, -4), TPoint(-4, 3));
}

}  // namespace
}  // namespace HV50
