#pragma once

#include "core/base/TVec2.h"
#include "core/particles/TParticleRenderer.h"

namespace HV50
{

class TAnimatedTexture;
class T2dEffect;
struct TVertexColorUv;

// Draws every particle as a coloured, textured quad through the renderer's default 2D effect,
// sized by the texture times pScale and turned so that its top points along pUp. Quads go to
// the renderer in batches of at most kMaxBatchQuads (16-bit indices); with an animated
// texture, every change of pFrame between consecutive particles starts a new batch.
//
// All 2D particle renderers share one vertex and one index buffer, freed with the last of them.
class T2dParticleRenderer final : public TParticleRenderer
{
public:
    static constexpr std::int32_t kStride = 10;
    // Quad q uses vertices up to 4q + 3, which must fit in 16 bits; the renderer takes at most
    // 65,535 vertices in one call, so a batch stops one quad short of 16,384.
    static constexpr std::int32_t kMaxBatchQuads = 16383;

    T2dParticleRenderer();
    ~T2dParticleRenderer() override;
    T2dParticleRenderer(const T2dParticleRenderer&) = delete;
    T2dParticleRenderer& operator=(const T2dParticleRenderer&) = delete;

    void Draw(const TVec3* offset, float alphaScale, const TParticleCollection& particles) override;
    // Keeps the texture; a texture also gives the particle size at scale 1 (an empty one leaves
    // the size as it was).
    void SetTexture(const std::shared_ptr<TTexture>& texture) override;
    // "blendmode" (exactly so): the blend mode, values[0] truncated. Other names do nothing.
    void SetOption(const TString& name, const float* values) override;
    const float* GetDefaultParticle() const override { return m_defaultParticle; }
    std::int32_t GetParticleStride() const override { return kStride; }
    TString GetStreamDeclaration() const override;

    std::int32_t GetBlendMode() const { return m_blendMode; }
    TVec2 GetTextureSize() const { return m_textureSize; }

private:
    struct TDrawPass;
    // One particle's four vertices at v.
    void FillQuad(TVertexColorUv* v, const float* record, float cx, float cy, float z,
                  float alphaScale) const;
    void DrawStill(TDrawPass& pass, const TParticleCollection& particles);
    void DrawAnimated(TDrawPass& pass, TAnimatedTexture& texture, const TParticleCollection& particles);

    std::int32_t m_blendMode = 0;
    TVec2 m_textureSize{1.0f, 1.0f};
    float m_defaultParticle[kStride] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};
    std::shared_ptr<TTexture> m_texture;
};

} // namespace HV50
