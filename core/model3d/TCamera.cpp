/*
 * Gives cameras the class identity that runtime kind checks compare, and marks them loaded on
 * construction.
 */
#include "core/model3d/TCamera.h"

namespace HV50
{

const void* TCamera::ClassId()
{
    static const char id = 0;
    return &id;
}

TCamera::TCamera(const TString& name) : m_name(name)
{
    SetLoadState(Loaded);
}

bool TCamera::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TAsset::IsKindOf(classId);
}

} // namespace HV50
