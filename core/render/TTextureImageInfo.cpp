/*
 * Checks a picture's source rectangle against its texture, comparing as signed numbers so that a
 * negative edge is caught.
 */
#include "core/render/TTextureImageInfo.h"

#include "core/base/Log.h"
#include "core/render/TTexture.h"

#include <algorithm>

namespace HV50
{

bool TTextureImageInfo::Validate()
{
    const auto width = static_cast<std::int32_t>(texture->GetWidth());
    const auto height = static_cast<std::int32_t>(texture->GetHeight());
    if (left >= 0 && top >= 0 && right <= width && bottom <= height)
        return true;
    Log(TString::Printf("Bad TTextureInfo [%s] sourceRect[%d,%d][%d,%d] sourceTexture %d,%d", name.c_str(),
                        left, top, right, bottom, width, height));
    // With a texture 64 wide, left -5 and right 80 become 0 and 64. An all-zero rectangle passes
    // the test above and stays zero.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    return false;
}

} // namespace HV50
