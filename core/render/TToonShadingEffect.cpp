#include "core/render/TToonShadingEffect.h"

#include "core/render/EffectLights.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"

namespace HV50
{

namespace
{
constexpr std::int32_t ToonShadeMode = 3;
}

TToonShadingEffect::TToonShadingEffect()
{
    for (TLight& light : m_lights)
        light.enabled = false;
    SetDefaults();
}

const void* TToonShadingEffect::ClassId()
{
    static const char id = 0;
    return &id;
}

std::shared_ptr<TToonShadingEffect> TToonShadingEffect::Create()
{
    return std::make_shared<TToonShadingEffect>();
}

bool TToonShadingEffect::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TEffect::IsKindOf(classId);
}

std::shared_ptr<TEffect> TToonShadingEffect::Clone() const
{
    return std::make_shared<TToonShadingEffect>(*this);
}

bool TToonShadingEffect::Apply(TRendererImpl& impl, TRendererState& state)
{
    impl.SetRampTexture(m_shading);
    impl.SetTexture(state.SetTexture(m_diffuse));
    ApplyEffectLights(impl, m_lights, state.GetSceneLights(), LightCount);
    if (m_ownAmbient)
        impl.SetAmbientColor(m_ambient.r, m_ambient.g, m_ambient.b, m_ambient.a);
    impl.SetMaterial(m_material);
    impl.SetShadeMode(ToonShadeMode);
    return TEffect::Apply(impl, state);
}

void TToonShadingEffect::SetMaterial(const TMaterial& material)
{
    if (!m_material.Equals(material))
    {
        m_material = material;
        MarkChanged();
    }
}

void TToonShadingEffect::SetAmbientColor(const TColor& colour)
{
    Assign(m_ambient, colour);
}

void TToonShadingEffect::SetUseOwnAmbient(bool on)
{
    Assign(m_ownAmbient, on);
}

void TToonShadingEffect::SetLight(int slot, const TLight& light)
{
    if (slot >= 0 && slot < LightCount)
        Assign(m_lights[static_cast<std::size_t>(slot)], light);
}

} // namespace HV50
