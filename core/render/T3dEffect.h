#pragma once

#include "core/render/TBasicEffect.h"
#include "core/render/TDeviceStateCache.h"

#include <array>

namespace HV50
{

// A lit material for 3D geometry: material, shade mode, ambient colour and up to four lights of
// its own; free light slots take the scene's lights.
class T3dEffect : public TBasicEffect
{
public:
    static constexpr int LightCount = 4;
    // Shade modes.
    static constexpr std::int32_t ShadeNone = -1;
    static constexpr std::int32_t ShadeFlat = 1;
    static constexpr std::int32_t ShadeGouraud = 2;
    static constexpr std::int32_t ShadeToon = 3;

    T3dEffect();
    T3dEffect(const T3dEffect&) = default;

    static const void* ClassId();
    static std::shared_ptr<T3dEffect> Create();

    const char* GetClassName() const override { return "T3dEffect"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }
    std::shared_ptr<TEffect> Clone() const override;
    // The basic states, then material, shade mode, ambient colour and the lights.
    bool Apply(TRendererImpl& impl, TRendererState& state) override;
    // The basic part, then material, own-ambient flag, shade mode and ambient colour; lights are
    // not kept in scene files.
    void SaveToMessage(HvProtoBuf::Effect& message) const override;
    void LoadFromMessage(const TString& scenePath, const HvProtoBuf::Effect& message) override;
    // The texture drawn with: one whose picture failed to load gives none, so the material shows
    // its own colour rather than a blank texture's black.
    std::shared_ptr<TTexture> GetTexture() const override;

    const TMaterial& GetMaterial() const { return m_material; }
    void SetMaterial(const TMaterial& material);
    std::int32_t GetShadeMode() const { return m_shadeMode; }
    void SetShadeMode(std::int32_t mode);
    const TColor& GetAmbientColor() const { return m_ambient; }
    void SetAmbientColor(const TColor& colour);
    bool GetUseOwnAmbient() const { return m_ownAmbient; }
    void SetUseOwnAmbient(bool on);
    // Slots 0 to 3; others are ignored. Lights are not kept in scene files.
    void SetLight(int slot, const TLight& light);
    const TLight& GetLight(int slot) const { return m_lights[static_cast<std::size_t>(slot)]; }

private:
    TMaterial m_material;
    std::array<TLight, LightCount> m_lights;
    TColor m_ambient;
    bool m_ownAmbient = false;
    std::int32_t m_shadeMode = ShadeGouraud;
};

// Shade modes 1 (flat), 2 (Gouraud) <-> message values 2, 3; anything else saves as 1 (not set)
// and loads as -1.
std::int32_t ShadeModeToMessage(std::int32_t mode);
std::int32_t ShadeModeFromMessage(std::int32_t value);

} // namespace HV50
