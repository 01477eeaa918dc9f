/*
 * Identifies models by the addresses of static variables, with the source asset as a second
 * answer.
 */
#include "core/model3d/TModel.h"

namespace HV50
{

const void* TModel::ClassId()
{
    static const char id = 0;
    return &id;
}

bool TModel::IsKindOf(const void* classId) const
{
    // The qualified call bypasses virtual dispatch. TModelImpl overrides IsA to call IsKindOf, so
    // a virtual call here would recurse without end.
    if (TModel::IsA(classId))
        return true;
    const std::shared_ptr<TAsset> source = GetSourceAsset();
    return source != nullptr && source->IsKindOf(classId);
}

bool TModel::IsA(const void* classId) const
{
    return classId == ClassId() || classId == TAsset::ClassId();
}

} // namespace HV50
