#include "core/render/TBasicEffect.h"

#include "core/render/TRendererImpl.h"

namespace HV50
{

bool TBasicEffect::Apply(TRendererImpl& impl, TRendererState& state)
{
    impl.SetTextureFilter(m_filter);
    impl.SetTextureAddressMode(m_addressU, m_addressV, 0);
    return TEffect::Apply(impl, state);
}

void TBasicEffect::SetTextureFilter(std::int32_t filter)
{
    Assign(m_filter, filter);
}

void TBasicEffect::SetTextureAddressModes(std::int32_t u, std::int32_t v)
{
    Assign(m_addressU, u);
    Assign(m_addressV, v);
}

} // namespace HV50
