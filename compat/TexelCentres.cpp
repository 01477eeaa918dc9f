/*
 * Measures for each vertex how far its texel coordinate lies from its window coordinate, and
 * accepts a draw when that shift is whole and the same at the three corners of each triangle. Both
 * coordinates are affine over a triangle, so equal shifts at the corners give the same shift at
 * every pixel inside. The corners follow from the primitive type, and the first triangle that
 * fails ends the search.
 */
#include "compat/TexelCentres.h"

#include "compat/D3DTypes.h"

#include <cmath>
#include <cstring>

namespace HV50
{
namespace
{

constexpr double Tolerance = 1.0 / 1024.0;

struct Shift
{
    double x, y;
};

// Texel coordinates minus window coordinates of one vertex.
Shift VertexShift(const uint8_t* vertex, uint32_t positionOffset, uint32_t texCoordOffset,
                  const WindowMap& map, double textureWidth, double textureHeight)
{
    // Copied out rather than read through a float pointer, since the offsets and stride need not
    // leave the floats aligned.
    float position[3];
    float texCoord[2];
    std::memcpy(position, vertex + positionOffset, sizeof position);
    std::memcpy(texCoord, vertex + texCoordOffset, sizeof texCoord);
    const double px = position[0], py = position[1], pz = position[2];
    const double windowX = map.x[0] * px + map.x[1] * py + map.x[2] * pz + map.x[3];
    const double windowY = map.y[0] * px + map.y[1] * py + map.y[2] * pz + map.y[3];
    return {texCoord[0] * textureWidth - windowX, texCoord[1] * textureHeight - windowY};
}

bool Whole(double value)
{
    // A shift of 3.0005 passes, being 0.0005 from 3; 3.002 does not.
    return std::fabs(value - std::nearbyint(value)) <= Tolerance; // false for NaN
}

bool Same(const Shift& a, const Shift& b)
{
    return std::fabs(a.x - b.x) <= Tolerance && std::fabs(a.y - b.y) <= Tolerance;
}

} // namespace

bool SamplesTexelCentres(uint32_t primitiveType, uint32_t primitiveCount, const uint16_t* indices,
                         const uint8_t* vertices, uint32_t stride, uint32_t positionOffset,
                         uint32_t texCoordOffset, const WindowMap& map, uint32_t textureWidth,
                         uint32_t textureHeight)
{
    if (primitiveType != D3DPT_TRIANGLELIST && primitiveType != D3DPT_TRIANGLESTRIP &&
        primitiveType != D3DPT_TRIANGLEFAN)
        return false;
    const auto shiftOf = [&](uint32_t corner)
    {
        const uint32_t vertex = indices != nullptr ? indices[corner] : corner;
        return VertexShift(vertices + static_cast<std::size_t>(vertex) * stride, positionOffset,
                           texCoordOffset, map, textureWidth, textureHeight);
    };
    for (uint32_t triangle = 0; triangle < primitiveCount; ++triangle)
    {
        // This is the strip case; its alternating winding does not matter, as only shifts are
        // compared.
        uint32_t corners[3] = {triangle, triangle + 1, triangle + 2};
        if (primitiveType == D3DPT_TRIANGLELIST)
            corners[0] = 3 * triangle, corners[1] = 3 * triangle + 1, corners[2] = 3 * triangle + 2;
        else if (primitiveType == D3DPT_TRIANGLEFAN)
            corners[0] = 0;
        const Shift first = shiftOf(corners[0]);
        if (!Whole(first.x) || !Whole(first.y) || !Same(first, shiftOf(corners[1])) ||
            !Same(first, shiftOf(corners[2])))
            return false;
    }
    // Also the result for a primitiveCount of 0.
    return true;
}

} // namespace HV50
