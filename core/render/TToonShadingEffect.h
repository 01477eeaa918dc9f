#pragma once

#include "core/render/TDeviceStateCache.h"
#include "core/render/TEffect.h"

#include <array>

namespace HV50
{

// The renderer's toon-shading path: a diffuse texture shaded through a ramp texture by up to
// three lights.
class TToonShadingEffect : public TEffect
{
public:
    static constexpr int LightCount = 3;

    TToonShadingEffect();
    TToonShadingEffect(const TToonShadingEffect&) = default;

    static const void* ClassId();
    static std::shared_ptr<TToonShadingEffect> Create();

    const char* GetClassName() const override { return "TToonShadingEffect"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }
    std::shared_ptr<TEffect> Clone() const override;
    // Ramp and diffuse textures, lights, the own ambient when chosen, material, toon shading,
    // then the plain states.
    bool Apply(TRendererImpl& impl, TRendererState& state) override;
    std::shared_ptr<TTexture> GetTexture() const override { return m_diffuse; }
    // Texture names, ambient and material, then the plain states.
    void SaveToMessage(HvProtoBuf::Effect& message) const override;
    // Textures by their names as written (names reaching outside the asset folders are refused).
    void LoadFromMessage(const TString& scenePath, const HvProtoBuf::Effect& message) override;

    void SetDiffuseTexture(const std::shared_ptr<TTexture>& texture) { m_diffuse = texture; }
    const std::shared_ptr<TTexture>& GetShadingTexture() const { return m_shading; }
    void SetShadingTexture(const std::shared_ptr<TTexture>& texture) { m_shading = texture; }
    const TMaterial& GetMaterial() const { return m_material; }
    void SetMaterial(const TMaterial& material);
    const TColor& GetAmbientColor() const { return m_ambient; }
    void SetAmbientColor(const TColor& colour);
    bool GetUseOwnAmbient() const { return m_ownAmbient; }
    void SetUseOwnAmbient(bool on);
    // Slots 0 to 2; others are ignored.
    void SetLight(int slot, const TLight& light);

private:
    std::shared_ptr<TTexture> m_diffuse;
    std::shared_ptr<TTexture> m_shading;
    std::array<TLight, LightCount> m_lights;
    TMaterial m_material;
    bool m_ownAmbient = false;
    TColor m_ambient;
};

} // namespace HV50
