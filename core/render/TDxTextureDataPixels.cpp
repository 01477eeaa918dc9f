// Pixel conversion between BGRA pictures and the storage formats of TDxTextureData.

#include "core/base/Log.h"
#include "core/render/TDxTextureData.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace HV50
{

namespace
{

using Masks = TDxTextureData::FormatMasks;

// Position of the mask's lowest set bit. A zero mask gives 0, because countr_zero would answer 32
// and a 32-bit value must not be shifted by that much.
std::uint32_t Shift(std::uint32_t mask)
{
    return mask == 0 ? 0 : static_cast<std::uint32_t>(std::countr_zero(mask));
}

std::uint32_t Width(std::uint32_t mask)
{
    return static_cast<std::uint32_t>(std::popcount(mask));
}

// One byte of a channel into its field: 16-bit formats keep the byte's top bits, the others put
// the byte at the field's lowest bit as it is.
std::uint32_t Place(std::uint8_t value, std::uint32_t mask, std::uint32_t bits)
{
    if (mask == 0)
        return 0;
    // The 16-bit masks are at most 6 bits wide, so 8 - Width stays positive. Green 200 with mask
    // 0x7E0 becomes 200 >> 2 = 50, then 50 << 5 = 0x640.
    if (bits == 16)
        return (static_cast<std::uint32_t>(value) >> (8 - Width(mask))) << Shift(mask);
    return (static_cast<std::uint32_t>(value) << Shift(mask)) & mask;
}

// A channel's field as a byte whose bit 7 is the field's top bit.
std::uint8_t Take(std::uint32_t raw, std::uint32_t mask)
{
    const std::uint32_t field = (raw & mask) >> Shift(mask);
    const std::uint32_t width = Width(mask);
    // Wide fields lose their low bits and narrow ones are filled up with zeros: 10-bit 0x3FF gives
    // 255, but 5-bit 31 gives 31 << 3 = 248. A zero mask gives 0.
    return static_cast<std::uint8_t>(width >= 8 ? field >> (width - 8) : field << (8 - width));
}

std::uint32_t Encode(const std::uint8_t* bgra, const Masks& masks, bool alpha)
{
    std::uint32_t value = Place(bgra[0], masks.blue, masks.bits) | Place(bgra[1], masks.green, masks.bits) |
                          Place(bgra[2], masks.red, masks.bits);
    // With alpha off the whole alpha field is set, so the pixel is opaque. Formats without an
    // alpha mask keep their spare bits 0.
    if (masks.bits != 24)
        value |= alpha ? Place(bgra[3], masks.alpha, masks.bits) : masks.alpha;
    return value;
}

// Writes the lowest byte first whatever the host's byte order. Going byte by byte lets a 3-byte
// pixel leave its neighbour alone and needs no alignment.
void Store(std::uint8_t* target, std::uint32_t value, std::uint32_t bytes)
{
    for (std::uint32_t i = 0; i < bytes; ++i)
        target[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t Load(const std::uint8_t* source, std::uint32_t bytes)
{
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < bytes; ++i)
        value |= static_cast<std::uint32_t>(source[i]) << (8 * i);
    return value;
}

// One picture row into one storage row, with the last pixel once more past the picture's edge.
void ConvertRow(std::uint8_t* target, const std::uint8_t* source, std::uint32_t width,
                std::uint32_t storageWidth, const Masks& masks, bool alpha)
{
    const std::uint32_t bytes = masks.bits / 8;
    std::uint32_t value = 0;
    for (std::uint32_t x = 0; x < width; ++x)
    {
        value = Encode(source + x * 4, masks, alpha);
        Store(target + x * bytes, value, bytes);
    }
    // The value still holds the last pixel, so filtering across the picture's right edge meets the
    // edge colour. Storage further right is left as it was.
    if (width > 0 && width < storageWidth)
        Store(target + width * bytes, value, bytes);
}

} // namespace

// The fields are red, green, blue and alpha masks, then bits per pixel. Zero bits mean an unknown
// format, which ConvertPixels and ExtractSurface reject before they touch a pixel.
TDxTextureData::FormatMasks TDxTextureData::GetFormatMasks(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_R8G8B8:
        return {0xFF0000, 0xFF00, 0xFF, 0, 24};
    case D3DFMT_A8R8G8B8:
        return {0xFF0000, 0xFF00, 0xFF, 0xFF000000, 32};
    case D3DFMT_X8R8G8B8:
        return {0xFF0000, 0xFF00, 0xFF, 0, 32};
    case D3DFMT_R5G6B5:
        return {0xF800, 0x7E0, 0x1F, 0, 16};
    case D3DFMT_X1R5G5B5:
        return {0x7C00, 0x3E0, 0x1F, 0, 16};
    case D3DFMT_A1R5G5B5:
        return {0x7C00, 0x3E0, 0x1F, 0x8000, 16};
    case D3DFMT_A4R4G4B4:
        return {0xF00, 0xF0, 0xF, 0xF000, 16};
    case D3DFMT_X4R4G4B4:
        return {0xF00, 0xF0, 0xF, 0, 16};
    case D3DFMT_A2B10G10R10:
        return {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, 32};
    case D3DFMT_A8B8G8R8:
        return {0xFF, 0xFF00, 0xFF0000, 0xFF000000, 32};
    case D3DFMT_X8B8G8R8:
        return {0xFF, 0xFF00, 0xFF0000, 0, 32};
    case D3DFMT_A2R10G10B10:
        return {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, 32};
    default:
        return {};
    }
}

bool TDxTextureData::ConvertPixels(D3DFORMAT format, void* storage, std::int32_t pitch,
                                   std::uint32_t storageWidth, std::uint32_t storageHeight,
                                   const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                   bool alpha)
{
    const FormatMasks masks = GetFormatMasks(format);
    if (masks.bits == 0)
        return false;
    // Never past the storage, whatever the caller claims.
    width = std::min(width, storageWidth);
    height = std::min(height, storageHeight);
    auto* rows = static_cast<std::uint8_t*>(storage);
    const std::size_t sourcePitch = static_cast<std::size_t>(width) * 4;
    for (std::uint32_t y = 0; y < height; ++y)
        ConvertRow(rows + static_cast<std::ptrdiff_t>(y) * pitch, pixels + y * sourcePitch, width,
                   storageWidth, masks, alpha);
    // The last row is written again below the picture, and ConvertRow's extra pixel fills the
    // corner. A 100 x 60 picture in 128 x 64 storage thus also fills row 60 and column 100, and
    // nothing beyond.
    if (height > 0 && height < storageHeight)
        ConvertRow(rows + static_cast<std::ptrdiff_t>(height) * pitch, pixels + (height - 1) * sourcePitch,
                   width, storageWidth, masks, alpha);
    return true;
}

// Fills out with width * height BGRA pixels without row padding, while the source rows follow the
// locked pitch. The sizes are not clamped here: they must fit both the locked surface and out. An
// unknown format leaves out untouched.
bool TDxTextureData::ExtractSurface(D3DFORMAT format, std::uint32_t width, std::uint32_t height, bool alpha,
                                    std::uint8_t* out, const D3DLockedRect& locked)
{
    const FormatMasks masks = GetFormatMasks(format);
    if (masks.bits == 0)
    {
        Log(TString("ExtractSurface Encountered unknown format: %d") % static_cast<int>(format));
        return false;
    }
    const std::uint32_t bytes = masks.bits / 8;
    // When the format has no alpha field or the caller wants none, the pixel gets 255 instead of
    // the 0 that Take returns for a zero mask.
    const bool readAlpha = alpha && masks.bits != 24 && masks.alpha != 0;
    for (std::uint32_t y = 0; y < height; ++y)
    {
        const auto* row =
            static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
        for (std::uint32_t x = 0; x < width; ++x, out += 4)
        {
            const std::uint32_t raw = Load(row + x * bytes, bytes);
            out[0] = Take(raw, masks.blue);
            out[1] = Take(raw, masks.green);
            out[2] = Take(raw, masks.red);
            out[3] = readAlpha ? Take(raw, masks.alpha) : 255;
        }
    }
    return true;
}

} // namespace HV50
