/*
 * Adds lighting to the basic textured effect: a material, a shade mode, an ambient colour and four
 * light slots. The setters record values here, and nothing reaches the back end until Apply sends
 * them after the basic states. Saving and loading follow the same base-first order, with shade
 * modes translated to separate message values. Copies made by Clone include the lights, while
 * messages leave them out.
 */
#include "core/render/T3dEffect.h"

#include "core/model3d/schema/effect.pb.h"
#include "core/render/EffectLights.h"
#include "core/render/MaterialMessages.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"
#include "core/render/TTexture.h"

namespace HV50
{

T3dEffect::T3dEffect()
{
    // TLight's constructor enables a light, so without this loop a new effect would start with
    // four white directional lights of its own.
    for (TLight& light : m_lights)
        light.enabled = false;
    // A virtual call in a constructor goes no further down than this class, so an override in a
    // derived class does not run here.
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

std::shared_ptr<TTexture> T3dEffect::GetTexture() const
{
    std::shared_ptr<TTexture> texture = TBasicEffect::GetTexture();
    // Only a failed load hides the texture; one still loading is returned. The stored pointer
    // stays, so SaveToMessage still writes the texture's name.
    return texture && texture->GetLoadState() == TAsset::LoadFailed ? nullptr : texture;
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
    // Chosen anew at each Apply, so an effect without its own ambient colour follows the
    // renderer's current one.
    const TColor ambient = m_ownAmbient ? m_ambient : TRenderer::GetInstance().GetAmbientColor();
    impl.SetAmbientColor(ambient.r, ambient.g, ambient.b, ambient.a);
    ApplyEffectLights(impl, m_lights, state.GetSceneLights(), LightCount);
    return batched;
}

void T3dEffect::SaveToMessage(HvProtoBuf::Effect& message) const
{
    TBasicEffect::SaveToMessage(message);
    HvProtoBuf::Effect3d& lit = *message.mutable_effect3d();
    MaterialToMessage(m_material, *lit.mutable_material());
    lit.set_use_ambient(m_ownAmbient);
    lit.set_shade_mode(static_cast<HvProtoBuf::ShadeMode>(ShadeModeToMessage(m_shadeMode)));
    ColorToMessage(m_ambient, *lit.mutable_ambient());
}

void T3dEffect::LoadFromMessage(const TString& scenePath, const HvProtoBuf::Effect& message)
{
    TBasicEffect::LoadFromMessage(scenePath, message);
    // A message without a 3D part yields protobuf's default instance, so the calls below still
    // overwrite the current values.
    const HvProtoBuf::Effect3d& lit = message.effect3d();
    SetMaterial(MaterialFromMessage(lit.material()));
    SetUseOwnAmbient(lit.use_ambient());
    SetShadeMode(ShadeModeFromMessage(lit.shade_mode()));
    SetAmbientColor(ColorFromMessage(lit.ambient()));
}

void T3dEffect::SetMaterial(const TMaterial& material)
{
    // The comparison is exact, so setting an equal material does not mark the effect changed.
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
    // The range check comes before the cast, which would turn a negative slot into a huge index.
    if (slot >= 0 && slot < LightCount)
        Assign(m_lights[static_cast<std::size_t>(slot)], light);
}

std::int32_t ShadeModeToMessage(std::int32_t mode)
{
    switch (mode)
    {
    case T3dEffect::ShadeFlat:
        return 2;
    case T3dEffect::ShadeGouraud:
        return 3;
    // ShadeToon ends here as well: 3 is saved as 1 and loads back as ShadeNone.
    default:
        return 1;
    }
}

std::int32_t ShadeModeFromMessage(std::int32_t value)
{
    switch (value)
    {
    case 2:
        return T3dEffect::ShadeFlat;
    case 3:
        return T3dEffect::ShadeGouraud;
    default:
        return T3dEffect::ShadeNone;
    }
}

} // namespace HV50
