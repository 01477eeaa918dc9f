/*
 * Packs the enabled lights into consecutive slots: one counter runs through both lists and the
 * final fill, so disabled lights leave no gaps.
 */
#include "core/render/EffectLights.h"

#include "core/render/TRendererImpl.h"

namespace HV50
{

void ApplyEffectLights(TRendererImpl& impl, std::span<const TLight> ownLights,
                       std::span<const TLight> sceneLights, std::int32_t slotCount)
{
    std::int32_t slot = 0;
    for (const std::span<const TLight> lights : {ownLights, sceneLights})
    {
        for (const TLight& light : lights)
        {
            // Lights beyond the last slot are dropped: with 4 slots, 3 enabled own lights leave
            // room for one scene light.
            if (slot < slotCount && light.enabled)
                impl.SetLight(slot++, light);
        }
    }
    TLight unused;
    unused.enabled = false;
    unused.diffuse = unused.specular = unused.ambient = TColor(0, 0, 0, 0);
    while (slot < slotCount)
        impl.SetLight(slot++, unused);
}

} // namespace HV50
