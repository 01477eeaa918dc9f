#pragma once

#include "core/render/TEffect.h"

#include <cstdint>
#include <memory>

namespace HV50
{

// An effect with a texture on stage 0, its filter and its address modes.
class TBasicEffect : public TEffect
{
public:
    TBasicEffect() = default;
    TBasicEffect(const TBasicEffect&) = default;

    static const void* ClassId();
    const char* GetClassName() const override { return "TBasicEffect"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }
    std::shared_ptr<TEffect> Clone() const override;
    // Wrapping address modes, then the TEffect defaults.
    void SetDefaults() override;
    // Filter, address modes and texture name, then the TEffect part.
    void SaveToMessage(HvProtoBuf::Effect& message) const override;
    // Filter, address modes and texture (first in the scene file's folder, then by the bare name;
    // a name reaching outside the asset folders gives none),
    // then the TEffect part.
    void LoadFromMessage(const TString& scenePath, const HvProtoBuf::Effect& message) override;

    // Sets the filter and the stage-0 address modes, then the TEffect states.
    bool Apply(TRendererImpl& impl, TRendererState& state) override;
    std::shared_ptr<TTexture> GetTexture() const override { return m_texture; }

    // Replaces the texture (may be empty) without marking the effect changed: the renderer
    // follows texture changes itself.
    void SetTexture(const std::shared_ptr<TTexture>& texture) { m_texture = texture; }

    std::int32_t GetTextureFilter() const { return m_filter; }
    std::int32_t GetAddressModeU() const { return m_addressU; }
    std::int32_t GetAddressModeV() const { return m_addressV; }
    void SetTextureFilter(std::int32_t filter); // 0 point, 1 linear
    // 1 wrap, 2 mirror, other values clamp.
    void SetTextureAddressModes(std::int32_t u, std::int32_t v);

private:
    std::shared_ptr<TTexture> m_texture;
    std::int32_t m_filter = 1;
    std::int32_t m_addressU = 0;
    std::int32_t m_addressV = 0;
};

} // namespace HV50
