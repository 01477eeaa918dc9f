/*
 * Pins down how engine values are converted to protobuf messages and back, including what an
 * absent field turns into. Most tests write a value, look at the stored message and read it again,
 * so a slip made alike in both directions still shows in the middle. Colours lose precision on the
 * way, while matrices, vectors and quaternions must come back exactly.
 */
#include "core/model3d/MessageConversions.h"

#include <cstring>
#include <gtest/gtest.h>

namespace HV50
{
namespace
{

TEST(MessageConversionsTest, ColoursTruncateAndPackArgb)
{
    HvProtoBuf::Color message;
    ColorToMessage(TColor(1.0f, 0.5f, 0.25f, 1.0f), message);
    ASSERT_TRUE(message.has_argb());
    // Components are scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and is stored as 127
    // (7F), 0.25 gives 63.75 and is stored as 63 (3F). Reading back therefore yields 127 / 255
    // instead of 0.5.
    EXPECT_EQ(message.argb(), 4294934335u); // FF FF 7F 3F

    const TColor back = ColorFromMessage(message);
    EXPECT_FLOAT_EQ(back.r, 1.0f);
    EXPECT_FLOAT_EQ(back.g, 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(back.b, 63.0f / 255.0f);
    EXPECT_FLOAT_EQ(back.a, 1.0f);

    EXPECT_EQ(ColorFromMessage(HvProtoBuf::Color()), TColor(0, 0, 0, 0));
}

TEST(MessageConversionsTest, AbsentMatrixIsAllZeroAndRowsRoundTrip)
{
    // A matrix missing from a file reads as zeros, not as the identity.
    const TMat4 zero = Mat4FromMessage(HvProtoBuf::Mat4::default_instance());
    for (const auto& row : zero.m)
        for (const float value : row)
            EXPECT_EQ(value, 0.0f);

    TMat4 matrix;
    matrix.Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    HvProtoBuf::Mat4 message;
    Mat4ToMessage(matrix, message);
    // Message rows count from zero, so row1 is the second row (5, 6, 7, 8) and its z is 7.
    EXPECT_EQ(message.row1().z(), 7.0f);
    EXPECT_EQ(message.row3().x(), 13.0f);
    const TMat4 back = Mat4FromMessage(message);
    EXPECT_EQ(std::memcmp(back.m, matrix.m, sizeof matrix.m), 0);
}

TEST(MessageConversionsTest, MaterialReordersFieldsAndDefaultsAbsentColours)
{
    HvProtoBuf::Material message;
    message.mutable_diffuse()->set_argb(0xFF00FF00u);
    message.set_power(8.0f);
    const TMaterial material = MaterialFromMessage(message);
    EXPECT_EQ(material.diffuse, TColor(0, 1, 0, 1));
    EXPECT_EQ(material.ambient, TColor());
    EXPECT_EQ(material.specular, TColor());
    EXPECT_EQ(material.emissive, TColor());
    EXPECT_EQ(material.power, 8.0f);

    // Each colour field gets a different value, so two swapped fields cannot go unnoticed. The
    // components are all 0 or 1, which survive the 8-bit packing unchanged and let Equals hold at
    // the end.
    TMaterial full;
    full.diffuse = TColor(1, 0, 0, 1);
    full.ambient = TColor(0, 1, 0, 1);
    full.specular = TColor(0, 0, 1, 1);
    full.emissive = TColor(1, 1, 1, 1);
    full.power = 2.0f;
    HvProtoBuf::Material written;
    MaterialToMessage(full, written);
    EXPECT_EQ(written.diffuse().argb(), 0xFFFF0000u);
    EXPECT_EQ(written.ambient().argb(), 0xFF00FF00u);
    EXPECT_EQ(written.specular().argb(), 0xFF0000FFu);
    EXPECT_EQ(written.emissive().argb(), 0xFFFFFFFFu);
    EXPECT_TRUE(MaterialFromMessage(written).Equals(full));
}

TEST(MessageConversionsTest, PrimitiveTypesMapBothWays)
{
    // Engine types 1 to 6 have a message value each; 0 and 9 lie outside and fall back to 2, the
    // value of engine type 6.
    const std::pair<int, int> engineToMessage[] = {{1, 6}, {2, 4}, {3, 5}, {4, 1},
                                                   {5, 3}, {6, 2}, {0, 2}, {9, 2}};
    for (const auto& [engine, message] : engineToMessage)
        EXPECT_EQ(PrimitiveTypeToMessage(engine), message) << engine;
    // Message value 7 is beyond the mapped ones and falls back to engine type 6.
    const std::pair<int, int> messageToEngine[] = {{1, 4}, {2, 6}, {3, 5}, {4, 2}, {5, 3}, {6, 1}, {7, 6}};
    for (const auto& [message, engine] : messageToEngine)
        EXPECT_EQ(PrimitiveTypeFromMessage(message), engine) << message;
    // An engine 0 comes back as a triangle fan.
    EXPECT_EQ(PrimitiveTypeFromMessage(PrimitiveTypeToMessage(0)), 6);
}

TEST(MessageConversionsTest, VectorsAndQuaternionsRoundTrip)
{
    HvProtoBuf::Vec2 vec2;
    Vec2ToMessage(TVec2(1.5f, -2.0f), vec2);
    EXPECT_EQ(Vec2FromMessage(vec2).x, 1.5f);
    EXPECT_EQ(Vec2FromMessage(vec2).y, -2.0f);
    HvProtoBuf::Vec3 vec3;
    Vec3ToMessage(TVec3(1, 2, 3), vec3);
    EXPECT_EQ(Vec3FromMessage(vec3), TVec3(1, 2, 3));
    HvProtoBuf::Quat quat;
    QuatToMessage(TQuat(0.1f, 0.2f, 0.3f, 0.9f), quat);
    EXPECT_EQ(quat.xyzw().w(), 0.9f);
    const TQuat back = QuatFromMessage(quat);
    EXPECT_EQ(back.x, 0.1f);
    EXPECT_EQ(back.w, 0.9f);
    EXPECT_EQ(Vec3FromMessage(HvProtoBuf::Vec3::default_instance()), TVec3());
}

} // namespace
} // namespace HV50
