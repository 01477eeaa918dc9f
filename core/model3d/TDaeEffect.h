#pragma once

#include "core/render/TBasicEffect.h"
#include "core/render/TDeviceStateCache.h"

#include <cstdint>
#include <memory>

namespace HV50
{

// What a COLLADA common-profile effect makes: the textured render effect, and beside it the
// lighting material and shade mode the 3D effect draws with.
struct TDaeEffect
{
    std::shared_ptr<TBasicEffect> effect;
    TMaterial material;
    // 1 flat (`constant`), 2 Gouraud (`lambert`, `phong`, `blinn`).
    std::int32_t shadeMode = 2;
};

} // namespace HV50
