#pragma once

#include <cstdint>

namespace HV50
{

// The packer's view of one picture placed on an atlas page. Before packing the rectangle is
// 0, 0, width, height; once placed it is the page rectangle that received the picture, turned
// by 90 degrees when `rotated` is set.
struct TImageInfo
{
    virtual ~TImageInfo() = default;

    std::int32_t Width() const { return x1 - x0; }
    std::int32_t Height() const { return y1 - y0; }

    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::uint8_t rotated = 0;
    std::uint8_t noRotate = 0; // the picture must keep its orientation
};

} // namespace HV50
