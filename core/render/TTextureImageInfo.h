#pragma once

#include "core/base/TString.h"
#include "core/render/TImageInfo.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class TTexture;

// One picture waiting for its place on an atlas page: the texture its pixels come from, the
// rectangle of that texture it shows (all 0 for the whole texture) and the name its proxy gets.
struct TTextureImageInfo : TImageInfo
{
    // True when the source rectangle lies inside the texture; otherwise logs the entry and
    // clamps the rectangle to the texture.
    bool Validate();

    std::shared_ptr<TTexture> texture;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    TString name;
};

} // namespace HV50
