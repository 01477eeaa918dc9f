#include "core/render/TTexture.h"

namespace HV50
{

const void* TTexture::ClassId()
{
    static const char id = 0;
    return &id;
}

bool TTexture::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TAsset::IsKindOf(classId);
}

} // namespace HV50
