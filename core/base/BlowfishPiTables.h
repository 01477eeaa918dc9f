#pragma once

#include <cstdint>

namespace HV50
{

// Blowfish's published initial subkeys: the hexadecimal digits of pi after the point.
extern const std::uint32_t kBlowfishInitialP[18];
extern const std::uint32_t kBlowfishInitialS[4][256];

} // namespace HV50
