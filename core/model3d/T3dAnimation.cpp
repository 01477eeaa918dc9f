/*
 * Tells 3D animations apart by class id and finds the one behind a given animation.
 */
#include "core/model3d/T3dAnimation.h"

namespace HV50
{

const void* T3dAnimation::ClassId()
{
    // The variable's address serves as the id; its value is irrelevant.
    static const char id = 0;
    return &id;
}

std::shared_ptr<T3dAnimation> T3dAnimation::Cast(const std::shared_ptr<TAnimation>& animation)
{
    if (animation == nullptr)
        return nullptr;
    if (animation->IsA(ClassId()))
        return std::static_pointer_cast<T3dAnimation>(animation);
    // Follows the chain of sources until one matches; a missing source, or one that is no
    // animation, casts to null and ends the recursion.
    return Cast(std::dynamic_pointer_cast<TAnimation>(animation->GetSourceAsset()));
}

bool T3dAnimation::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TAnimation::IsKindOf(classId);
}

} // namespace HV50
