#include "core/render/TEffect.h"

#include "core/base/Log.h"
#include "core/model3d/schema/effect.pb.h"
#include "core/render/EffectMessageValues.h"
#include "core/render/TBlendMode.h"
#include "core/render/TRendererImpl.h"

#include <mutex>
#include <set>

namespace HV50
{

namespace
{

// The back end knows blend modes 0 to 6, but an effect may hold another value (a scene file's
// "not set" loads as -1). Such an effect draws with alpha blending rather than with whatever blend
// the previous draw left; each unknown value is logged once, not on every draw.
std::int32_t DrawableBlendMode(std::int32_t mode)
{
    if (mode >= BlendAlpha && mode <= BlendAccumulateAlpha)
        return mode;
    static std::mutex guard;
    static std::set<std::int32_t> logged;
    const std::lock_guard lock(guard);
    if (logged.insert(mode).second)
        Log(TString::Printf("Unknown blendMode %x; drawing it with alpha blending",
                            static_cast<unsigned>(mode)));
    return BlendAlpha;
}

} // namespace

const void* TEffect::ClassId()
{
    static const char id = 0;
    return &id;
}

std::shared_ptr<TEffect> TEffect::Clone() const
{
    return std::make_shared<TEffect>(*this);
}

void TEffect::SetDefaults()
{
    SetCullMode(3);
    SetDepthTest(true);
    SetDepthWrite(true);
}

void TEffect::SaveToMessage(HvProtoBuf::Effect& message) const
{
    HvProtoBuf::AbstractEffect& states = *message.mutable_abstract_effect();
    states.set_depth_write(m_depthWrite);
    states.set_depth_test(m_depthTest);
    states.set_write_alpha(m_writeAlpha);
    states.set_blend_mode(static_cast<HvProtoBuf::BlendMode>(BlendModeToMessage(m_blendMode)));
    states.set_cull_mode(static_cast<HvProtoBuf::CullMode>(CullModeToMessage(m_cullMode)));
    if (m_next != nullptr)
        m_next->SaveToMessage(*message.mutable_next_pass());
}

void TEffect::LoadFromMessage(const TString& scenePath, const HvProtoBuf::Effect& message)
{
    const HvProtoBuf::AbstractEffect& states = message.abstract_effect();
    SetDepthWrite(states.depth_write());
    SetDepthTest(states.depth_test());
    SetWriteAlpha(states.write_alpha());
    // The alpha-test reference is no part of the message: it keeps its value, so the blend mode
    // is stored without SetBlendMode's coupling.
    Assign(m_blendMode, BlendModeFromMessage(states.blend_mode()));
    SetCullMode(CullModeFromMessage(states.cull_mode()));
    if (message.has_next_pass())
        SetNextPass(CreateFromMessage(scenePath, message.next_pass()));
}

bool TEffect::Apply(TRendererImpl& impl, TRendererState& /*state*/)
{
    impl.SetBlendMode(DrawableBlendMode(m_blendMode));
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
