/*
 * Gives the 2D effect its own class id, a copy function and a marker in saved messages, while all
 * its state and drawing behaviour come from TBasicEffect.
 */
#include "core/render/T2dEffect.h"

#include "core/model3d/schema/effect.pb.h"

namespace HV50
{

const void* T2dEffect::ClassId()
{
    static const char id = 0;
    return &id;
}

bool T2dEffect::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TBasicEffect::IsKindOf(classId);
}

std::shared_ptr<TEffect> T2dEffect::Clone() const
{
    return std::make_shared<T2dEffect>(*this);
}

void T2dEffect::SaveToMessage(HvProtoBuf::Effect& message) const
{
    // Asking for the mutable sub-message creates it, and its presence alone is the marker.
    message.mutable_effect2d();
    TBasicEffect::SaveToMessage(message);
}

} // namespace HV50
