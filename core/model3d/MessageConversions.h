#pragma once

#include "core/base/TMat4.h"
#include "core/base/TQuat.h"
#include "core/base/TVec2.h"
#include "core/base/TVec3.h"
#include "core/base/TVec4.h"
#include "core/model3d/schema/mat.pb.h"
#include "core/model3d/schema/quat.pb.h"
#include "core/model3d/schema/vec.pb.h"
#include "core/render/MaterialMessages.h"

#include <cstdint>

// Copies between the scene-file messages and the engine's value types. Reading takes a message
// that may be a default instance, so every absent component reads as 0; writing sets every field
// it writes as present. Colours and materials: MaterialMessages.h.

namespace HV50
{

TVec2 Vec2FromMessage(const HvProtoBuf::Vec2& message);
TVec3 Vec3FromMessage(const HvProtoBuf::Vec3& message);
TVec4 Vec4FromMessage(const HvProtoBuf::Vec4& message);
TQuat QuatFromMessage(const HvProtoBuf::Quat& message);
TMat4 Mat4FromMessage(const HvProtoBuf::Mat4& message);

void Vec2ToMessage(const TVec2& value, HvProtoBuf::Vec2& message);
void Vec3ToMessage(const TVec3& value, HvProtoBuf::Vec3& message);
void Vec4ToMessage(const TVec4& value, HvProtoBuf::Vec4& message);
void QuatToMessage(const TQuat& value, HvProtoBuf::Quat& message);
void Mat4ToMessage(const TMat4& value, HvProtoBuf::Mat4& message);

// The renderer's primitive numbers (1 point list ... 6 triangle fan) and the schema's; anything
// unknown becomes a triangle fan in both directions.
std::int32_t PrimitiveTypeToMessage(std::int32_t engineType);
std::int32_t PrimitiveTypeFromMessage(std::int32_t messageType);

} // namespace HV50
