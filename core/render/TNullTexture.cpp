/*
 * Gives the class its identity through the address of a static byte and leaves other class ids to
 * TTexture's check.
 */
#include "core/render/TNullTexture.h"

namespace HV50
{

const void* TNullTexture::ClassId()
{
    static const char id = 0;
    return &id;
}

bool TNullTexture::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TTexture::IsKindOf(classId);
}

std::shared_ptr<TNullTexture> GetNullTexture()
{
    static const std::shared_ptr<TNullTexture> instance = std::make_shared<TNullTexture>();
    return instance;
}

} // namespace HV50
