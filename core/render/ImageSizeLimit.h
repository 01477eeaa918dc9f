#pragma once

#include <cstddef>
#include <cstdint>

namespace HV50
{

// The largest decoded picture the image codecs accept, in bytes of BGRA pixels. Far above any
// asset (a 3000 × 2000 picture takes 24 MB), far below what a corrupt header can claim.
inline constexpr uint64_t kMaxImageBytes = uint64_t(256) << 20;

// The size in bytes of a width × height BGRA picture, or 0 when a side is 0 or the picture is
// above kMaxImageBytes. Computed in 64 bits, so no header value can wrap it.
inline size_t ImageByteCount(uint64_t width, uint64_t height)
{
    if (width == 0 || height == 0 || width > kMaxImageBytes / 4 / height)
        return 0;
    return static_cast<size_t>(width * height * 4);
}

} // namespace HV50
