#pragma once

#include "core/base/TColor.h"
#include "core/base/TColor32.h"
#include "core/model3d/schema/color.pb.h"
#include "core/model3d/schema/material.pb.h"
#include "core/render/TDeviceStateCache.h"

// Copies between the scene-file colour and material messages and the renderer's values. Reading
// takes a message that may be a default instance, so every absent component reads as 0.

namespace HV50
{

TColor32 Color32FromMessage(const HvProtoBuf::Color& message);
TColor ColorFromMessage(const HvProtoBuf::Color& message);
TMaterial MaterialFromMessage(const HvProtoBuf::Material& message);

void Color32ToMessage(const TColor32& value, HvProtoBuf::Color& message);
void ColorToMessage(const TColor& value, HvProtoBuf::Color& message);
void MaterialToMessage(const TMaterial& value, HvProtoBuf::Material& message);

} // namespace HV50
