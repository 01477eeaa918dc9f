/*
 * Converts colours and materials between protobuf messages and renderer values, in both
 * directions. Material colours pass through the packed 32-bit form either way, so a colour message
 * holds one ARGB integer, while power is copied directly.
 */
#include "core/render/MaterialMessages.h"

namespace HV50
{

TColor32 Color32FromMessage(const HvProtoBuf::Color& message)
{
    return TColor32(message.argb());
}

TColor ColorFromMessage(const HvProtoBuf::Color& message)
{
    return TColor(Color32FromMessage(message));
}

TMaterial MaterialFromMessage(const HvProtoBuf::Material& message)
{
    TMaterial material;
    material.diffuse = ColorFromMessage(message.diffuse());
    material.ambient = ColorFromMessage(message.ambient());
    material.specular = ColorFromMessage(message.specular());
    material.emissive = ColorFromMessage(message.emissive());
    material.power = message.power();
    return material;
}

void Color32ToMessage(const TColor32& value, HvProtoBuf::Color& message)
{
    message.set_argb(value.argb);
}

void ColorToMessage(const TColor& value, HvProtoBuf::Color& message)
{
    Color32ToMessage(TColor32(value), message);
}

void MaterialToMessage(const TMaterial& value, HvProtoBuf::Material& message)
{
    // mutable_diffuse() and its siblings create the submessage when it is absent, so all four
    // colours are present in the message afterwards, even those that are zero.
    ColorToMessage(value.diffuse, *message.mutable_diffuse());
    ColorToMessage(value.emissive, *message.mutable_emissive());
    ColorToMessage(value.ambient, *message.mutable_ambient());
    ColorToMessage(value.specular, *message.mutable_specular());
    message.set_power(value.power);
}

} // namespace HV50
