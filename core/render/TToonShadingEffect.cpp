/*
 * Holds the settings of a toon-shaded draw and moves them between three places: the renderer, a
 * scene message and copies of the effect. Apply pushes textures, lights, ambient, material and
 * shade mode to the renderer, then lets the base class finish. Saving and loading follow the same
 * pattern, handling their own fields before the base class handles the rest. The lights are not
 * among the fields written or read here, so they have to be set through SetLight.
 */
#include "core/render/TToonShadingEffect.h"

#include "core/model3d/schema/effect.pb.h"
#include "core/render/EffectLights.h"
#include "core/render/MaterialMessages.h"
#include "core/render/SceneTextureName.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"
#include "core/render/TTexture.h"
#include "core/render/TextureGetters.h"

namespace HV50
{

namespace
{
constexpr std::int32_t ToonShadeMode = 3;

// The texture must not be null; callers test it first.
std::string TextureName(const std::shared_ptr<TTexture>& texture)
{
    return texture->GetName().c_str();
}

std::shared_ptr<TTexture> LoadTexture(const std::string& name)
{
    const TString textureName(name.c_str());
    return IsAcceptableSceneTextureName(textureName) ? GetTexture(textureName) : nullptr;
}

} // namespace

TToonShadingEffect::TToonShadingEffect()
{
    // Every slot starts switched off, so a slot that SetLight never fills stays disabled.
    for (TLight& light : m_lights)
        light.enabled = false;
    SetDefaults();
}

const void* TToonShadingEffect::ClassId()
{
    // The address of this static identifies the class; its value is never read.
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
    // The copy shares both textures with the original but has its own lights, material and
    // ambient.
    return std::make_shared<TToonShadingEffect>(*this);
}

bool TToonShadingEffect::Apply(TRendererImpl& impl, TRendererState& state)
{
    impl.SetRampTexture(m_shading);
    impl.SetTexture(state.SetTexture(m_diffuse));
    ApplyEffectLights(impl, m_lights, state.GetSceneLights(), LightCount);
    // Without an own ambient, this step leaves the renderer's ambient colour untouched.
    if (m_ownAmbient)
        impl.SetAmbientColor(m_ambient.r, m_ambient.g, m_ambient.b, m_ambient.a);
    impl.SetMaterial(m_material);
    impl.SetShadeMode(ToonShadeMode);
    return TEffect::Apply(impl, state);
}

void TToonShadingEffect::SaveToMessage(HvProtoBuf::Effect& message) const
{
    HvProtoBuf::ToonShadingEffect& toon = *message.mutable_toon_shading();
    // A null texture leaves its field unset, and loading such a message keeps whatever texture the
    // effect already has.
    if (m_diffuse != nullptr)
        toon.set_texture(TextureName(m_diffuse));
    if (m_shading != nullptr)
        toon.set_shade_texture(TextureName(m_shading));
    toon.set_use_ambient(m_ownAmbient);
    ColorToMessage(m_ambient, *toon.mutable_ambient());
    MaterialToMessage(m_material, *toon.mutable_material());
    TEffect::SaveToMessage(message);
}

void TToonShadingEffect::LoadFromMessage(const TString& scenePath, const HvProtoBuf::Effect& message)
{
    const HvProtoBuf::ToonShadingEffect& toon = message.toon_shading();
    // A field that is present replaces the texture even when its name is refused, in which case
    // the texture becomes null.
    if (toon.has_texture())
        m_diffuse = LoadTexture(toon.texture());
    if (toon.has_shade_texture())
        m_shading = LoadTexture(toon.shade_texture());
    SetUseOwnAmbient(toon.use_ambient());
    SetAmbientColor(ColorFromMessage(toon.ambient()));
    SetMaterial(MaterialFromMessage(toon.material()));
    TEffect::LoadFromMessage(scenePath, message);
}

void TToonShadingEffect::SetMaterial(const TMaterial& material)
{
    // Setting an equal material does not mark the effect as changed.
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
