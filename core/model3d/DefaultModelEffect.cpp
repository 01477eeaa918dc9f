/*
 * Builds one effect on the first call and returns that same object from then on, so a change made
 * through it shows for all its holders.
 */
#include "core/model3d/DefaultModelEffect.h"

#include "core/render/T3dEffect.h"
#include "core/render/TBlendMode.h"

namespace HV50
{

const std::shared_ptr<TEffect>& DefaultModelEffect()
{
    // The static's initialisation runs once, even when several threads make the first call
    // together.
    static const std::shared_ptr<TEffect> effect = []
    {
        auto made = T3dEffect::Create();
        TMaterial material;
        material.diffuse = TColor(1, 1, 1, 1);
        material.ambient = TColor(1, 1, 1, 1);
        made->SetMaterial(material);
        made->SetBlendMode(BlendOpaque);
        made->SetShadeMode(T3dEffect::ShadeGouraud);
        made->SetDepthTest(true);
        made->SetDepthWrite(true);
        made->SetCullMode(1);
        return std::shared_ptr<TEffect>(made);
    }();
    return effect;
}

} // namespace HV50
