#include "core/base/TGuid.h"

#include "compat/SystemRandom.h"
#include "core/base/Log.h"

#include <algorithm>

namespace HV50
{

void CreateGuid(TGuid& guid)
{
    if (!FillSystemRandom(guid.bytes, sizeof guid.bytes))
    {
        Log("CreateGuid: the system random source failed");
        std::fill(std::begin(guid.bytes), std::end(guid.bytes), std::uint8_t{0});
    }
    // Version 4 (random) in the high nibble of the third word's high byte, variant 10xx after it.
    guid.bytes[7] = static_cast<std::uint8_t>((guid.bytes[7] & 0x0f) | 0x40);
    guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3f) | 0x80);
}

TString CreateGuidString()
{
    TGuid guid;
    CreateGuid(guid);
    std::uint32_t words[4];
    for (int w = 0; w < 4; ++w)
    {
        const std::uint8_t* b = guid.bytes + 4 * w;
        words[w] = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    }
    return TString::Printf("%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
}

} // namespace HV50
