#pragma once

#include <cstdint>

namespace HV50
{

class D3DCubeTexture;

// The normalisation cube map of the toon path: each texel of a 128 × 128 face holds the unit
// direction through it, each component c stored as the integer part of 127 × (c + 1).
inline constexpr std::uint32_t NormalisationCubeEdge = 128;

// Red, green and blue of texel (x, y) of a face, numbered as D3DCUBEMAP_FACE_*.
void NormalisationTexel(std::uint32_t face, std::uint32_t x, std::uint32_t y, std::uint8_t rgb[3]);

// Writes level 0 of the six faces; a face that cannot be locked is reported and left out.
void FillNormalisationCubeMap(D3DCubeTexture& cube);

} // namespace HV50
