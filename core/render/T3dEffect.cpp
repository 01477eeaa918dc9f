#include "core/render/T3dEffect.h"

#include "core/render/EffectLights.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"

namespace HV50
{

T3dEffect::T3dEffect()
{
    for (TLight& light : m_lights)
        light.enabled = false;
    SetDefaults();
}

const void* T3dEffect::ClassId()
{
    static const char id = 0;
    return &id;
}

std::shared_ptr<T3dEffect> T3dEffect::Create()
{
    return std::make_shared<T3dEffect>();
}

bool T3dEffect::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TBasicEffect::IsKindOf(classId);
}

std::shared_ptr<TEffect> T3dEffect::Clone() const
{
    return std::make_shared<T3dEffect>(*this);
}

bool T3dEffect::Apply(TRendererImpl& impl, TRendererState& state)
{
    const bool batched = TBasicEffect::Apply(impl, state);
    impl.SetMaterial(m_material);
    impl.SetShadeMode(m_shadeMode);
    const TColor ambient = m_ownAmbient ? m_ambient : TRenderer::GetInstance().GetAmbientColor();
    impl.SetAmbientColor(ambient.r, ambient.g, ambient.b, ambient.a);
    ApplyEffectLights(impl, m_lights, state.GetSceneLights(), LightCount);
    return batched;
}

void T3dEffect::SetMaterial(const TMaterial& material)
{
    if (!m_material.Equals(material))
    {
        m_material = material;
        MarkChanged();
    }
}

void T3dEffect::SetShadeMode(std::int32_t mode)
{
    Assign(m_shadeMode, mode);
}

void T3dEffect::SetAmbientColor(const TColor& colour)
{
    Assign(m_ambient, colour);
}

void T3dEffect::SetUseOwnAmbient(bool on)
{
    Assign(m_ownAmbient, on);
}

void T3dEffect::SetLight(int slot, const TLight& light)
{
    if (slot >= 0 && slot < LightCount)
        Assign(m_lights[static_cast<std::size_t>(slot)], light);
}

} // namespace HV50
