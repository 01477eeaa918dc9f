#pragma once

#include <cstdint>

namespace HV50
{

// Where vertex positions land in window coordinates (pixel centres at half-integers), as an
// affine map: windowX = x[0] * px + x[1] * py + x[2] * pz + x[3], windowY likewise with y.
struct WindowMap
{
    double x[4] = {};
    double y[4] = {};
};

// Whether every triangle of a draw shows its texture unscaled, unturned and shifted by whole
// texels, so that every pixel centre samples a texel centre: there, bilinear filtering gives
// the texel itself, as point sampling does. Triangle lists, strips and fans (16-bit indices or
// none); positions and texture coordinates are floats at the given byte offsets. Shifts count
// as whole within 1/1024 of a texel, far below the 1/256 steps of filter weights.
bool SamplesTexelCentres(uint32_t primitiveType, uint32_t primitiveCount, const uint16_t* indices,
                         const uint8_t* vertices, uint32_t stride, uint32_t positionOffset,
                         uint32_t texCoordOffset, const WindowMap& map, uint32_t textureWidth,
                         uint32_t textureHeight);

} // namespace HV50
