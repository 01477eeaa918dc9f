#pragma once

#include "core/state/TPortalHostLink.h"

namespace HV50
{

// No portal host window exists on this system: messages meant for one are dropped. The first
// dropped group is logged once.
class TDroppingPortalLink : public TPortalHostLink
{
public:
    void Post(std::uint32_t wParam, std::uint32_t lParam) override;

private:
    bool m_logged = false;
};

} // namespace HV50
