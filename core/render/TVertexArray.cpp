/*
 * Finds vertex strides and u offsets from the vertex structs themselves, so both follow any change
 * to a layout.
 */
#include "core/render/TVertexArray.h"

#include <cstddef>

namespace HV50
{

std::int32_t TVertexArray::StrideOf(std::int32_t format)
{
    switch (format)
    {
    case NormalUv:
        return sizeof(TVertexNormalUv);
    case ColorUv3d:
    case ColorUv2d:
        return sizeof(TVertexColorUv);
    case RhwColorUv:
        return sizeof(TVertexRhwColorUv);
    default:
        return 0;
    }
}

// Gives 24 for NormalUv, 16 for both ColorUv formats and 20 for RhwColorUv. Since 0 would be a
// valid offset, failure is -1.
std::int32_t TVertexArray::UvOffsetOf(std::int32_t format)
{
    switch (format)
    {
    case NormalUv:
        return offsetof(TVertexNormalUv, u);
    case ColorUv3d:
    case ColorUv2d:
        return offsetof(TVertexColorUv, u);
    case RhwColorUv:
        return offsetof(TVertexRhwColorUv, u);
    default:
        return -1;
    }
}

} // namespace HV50
