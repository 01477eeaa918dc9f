/*
 * Answers class queries by comparing the addresses of per-class static variables, and lets an
 * animation also pass for the asset that GetSourceAsset returns.
 */
#include "core/anim/TAnimation.h"

namespace HV50
{

const void* TAnimation::ClassId()
{
    static const char id = 0;
    return &id;
}

bool TAnimation::IsKindOf(const void* classId) const
{
    if (TAnimation::IsA(classId))
        return true;
    const std::shared_ptr<TAsset> source = GetSourceAsset();
    return source != nullptr && source->IsKindOf(classId);
}

bool TAnimation::IsA(const void* classId) const
{
    return classId == ClassId() || classId == TAsset::ClassId();
}

} // namespace HV50
