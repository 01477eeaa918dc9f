#include "core/render/TEffect.h"

#include "core/render/TBlendMode.h"
#include "core/render/TRendererImpl.h"

namespace HV50
{

bool TEffect::Apply(TRendererImpl& impl, TRendererState& /*state*/)
{
    impl.SetBlendMode(m_blendMode);
    impl.SetWriteAlpha(m_writeAlpha);
    impl.SetBlendSourceAlpha(m_blendSourceAlpha);
    impl.SetAlphaTestRef(m_alphaTestRef);
    impl.SetCullMode(m_cullMode);
    impl.SetDepthTest(m_depthTest);
    impl.SetDepthWrite(m_depthWrite);
    return true;
}

void TEffect::AfterDraw(TRendererState& /*state*/, std::uint32_t /*primitiveType*/,
                        const TVertexArray& /*vertices*/, const std::uint16_t* /*indices*/,
                        std::uint32_t /*indexCount*/)
{
}

bool TEffect::CheckChanged()
{
    if (m_changed)
    {
        m_changed = false;
        return true;
    }
    return m_next != nullptr && m_next->CheckChanged();
}

void TEffect::SetNextPass(const std::shared_ptr<TEffect>& next)
{
    Assign(m_next, next);
}

void TEffect::SetBlendMode(std::int32_t mode)
{
    Assign(m_blendMode, mode);
    const bool alphaIsCoverage = mode != BlendOpaque && mode != BlendCopy;
    Assign(m_alphaTestRef, static_cast<std::uint8_t>(alphaIsCoverage ? 1 : 0));
}

void TEffect::SetCullMode(std::int32_t mode)
{
    Assign(m_cullMode, mode);
}

void TEffect::SetWriteAlpha(bool on)
{
    Assign(m_writeAlpha, on);
}

void TEffect::SetBlendSourceAlpha(bool on)
{
    Assign(m_blendSourceAlpha, on);
}

void TEffect::SetDepthTest(bool on)
{
    Assign(m_depthTest, on);
}

void TEffect::SetDepthWrite(bool on)
{
    Assign(m_depthWrite, on);
}

void TEffect::SetAlphaTestRef(std::uint8_t reference)
{
    Assign(m_alphaTestRef, reference);
}

} // namespace HV50
