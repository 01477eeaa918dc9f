/*
 * Gives framed textures a type test based on the address of a static in ClassId, and builds the
 * names of their frames.
 */
#include "core/render/TFramedTexture.h"

#include "core/assets/AssetNames.h"

namespace HV50
{

const void* TFramedTexture::ClassId()
{
    static const char id = 0;
    return &id;
}

std::shared_ptr<TFramedTexture> TFramedTexture::Cast(const std::shared_ptr<TTexture>& texture)
{
    if (texture == nullptr || !texture->IsKindOf(ClassId()))
        return nullptr;
    // The IsKindOf test above is what makes this unchecked cast valid; the result shares ownership
    // with the argument.
    return std::static_pointer_cast<TFramedTexture>(texture);
}

bool TFramedTexture::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TTexture::IsKindOf(classId);
}

TString TFramedTexture::FrameName(const TString& name, std::int32_t index)
{
    return TString::Printf("%s[%d]", StripAssetOptions(name).c_str(), index);
}

} // namespace HV50
