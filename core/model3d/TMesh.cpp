/*
 * Answers type queries by comparing the addresses of static variables, and hands ids that a mesh
 * does not match to its source asset.
 */
#include "core/model3d/TMesh.h"

namespace HV50
{

const void* TMesh::ClassId()
{
    static const char id = 0;
    return &id;
}

bool TMesh::IsKindOf(const void* classId) const
{
    if (TMesh::IsA(classId))
        return true;
    const std::shared_ptr<TAsset> source = GetSourceAsset();
    return source && source->IsKindOf(classId);
}

bool TMesh::IsA(const void* classId) const
{
    return classId == ClassId() || classId == TAsset::ClassId();
}

} // namespace HV50
