#pragma once

#include "core/render/TDeviceStateCache.h"

#include <cstdint>
#include <span>

namespace HV50
{

class TRendererImpl;

// Fills the light slots 0 .. slotCount - 1: first the enabled own lights, then the enabled scene
// lights, then disabled lights of zero colour, so no slot keeps a light of an earlier draw.
void ApplyEffectLights(TRendererImpl& impl, std::span<const TLight> ownLights,
                       std::span<const TLight> sceneLights, std::int32_t slotCount);

} // namespace HV50
