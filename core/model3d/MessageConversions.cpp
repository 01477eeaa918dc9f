/*
 * Copies vectors, quaternions and matrices between messages and engine values, and translates
 * primitive types between two numberings. Quaternions and matrices go through the four-component
 * vector functions, so the component order is settled in one place.
 */
#include "core/model3d/MessageConversions.h"

namespace HV50
{

TVec2 Vec2FromMessage(const HvProtoBuf::Vec2& message)
{
    return {message.x(), message.y()};
}

TVec3 Vec3FromMessage(const HvProtoBuf::Vec3& message)
{
    return {message.x(), message.y(), message.z()};
}

TVec4 Vec4FromMessage(const HvProtoBuf::Vec4& message)
{
    return {message.x(), message.y(), message.z(), message.w()};
}

TQuat QuatFromMessage(const HvProtoBuf::Quat& message)
{
    // The nested vector holds x, y, z, w in that order, matching QuatToMessage. An absent one
    // yields four zeros, not the identity rotation.
    const TVec4 xyzw = Vec4FromMessage(message.xyzw());
    return {xyzw.x, xyzw.y, xyzw.z, xyzw.w};
}

TMat4 Mat4FromMessage(const HvProtoBuf::Mat4& message)
{
    // Rows must be taken in the order Mat4ToMessage writes them, or a saved matrix would not read
    // back the same. An absent row reads as zeros.
    return TMat4(Vec4FromMessage(message.row0()), Vec4FromMessage(message.row1()),
                 Vec4FromMessage(message.row2()), Vec4FromMessage(message.row3()));
}

void Vec2ToMessage(const TVec2& value, HvProtoBuf::Vec2& message)
{
    message.set_x(value.x);
    message.set_y(value.y);
}

void Vec3ToMessage(const TVec3& value, HvProtoBuf::Vec3& message)
{
    message.set_x(value.x);
    message.set_y(value.y);
    message.set_z(value.z);
}

void Vec4ToMessage(const TVec4& value, HvProtoBuf::Vec4& message)
{
    message.set_x(value.x);
    message.set_y(value.y);
    message.set_z(value.z);
    message.set_w(value.w);
}

void QuatToMessage(const TQuat& value, HvProtoBuf::Quat& message)
{
    Vec4ToMessage(TVec4(value.x, value.y, value.z, value.w), *message.mutable_xyzw());
}

void Mat4ToMessage(const TMat4& value, HvProtoBuf::Mat4& message)
{
    Vec4ToMessage(value.Row(0), *message.mutable_row0());
    Vec4ToMessage(value.Row(1), *message.mutable_row1());
    Vec4ToMessage(value.Row(2), *message.mutable_row2());
    Vec4ToMessage(value.Row(3), *message.mutable_row3());
}

std::int32_t PrimitiveTypeToMessage(std::int32_t engineType)
{
    // Each case is the inverse of one in PrimitiveTypeFromMessage, so both tables must change
    // together: a triangle list goes from 4 to 1 and back to 4. The fan, 6, has no case and takes
    // the default, 2.
    switch (engineType)
    {
    case 1:
        return 6;
    case 2:
        return 4;
    case 3:
        return 5;
    case 4:
        return 1;
    case 5:
        return 3;
    default:
        return 2;
    }
}

std::int32_t PrimitiveTypeFromMessage(std::int32_t messageType)
{
    switch (messageType)
    {
    case 1:
        return 4;
    case 3:
        return 5;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 1;
    // The schema's fan, 2, lands here along with unknown numbers, so an unknown 9 becomes 6 and
    // would be written back as 2.
    default:
        return 6;
    }
}

} // namespace HV50
