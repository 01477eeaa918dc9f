/*
 * Tests class membership by comparing the address of a static, then asking the base.
 */
#include "core/anim/T2dAnimation.h"

namespace HV50
{

const void* T2dAnimation::ClassId()
{
    static const char id = 0;
    return &id;
}

bool T2dAnimation::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TAnimation::IsKindOf(classId);
}

} // namespace HV50
