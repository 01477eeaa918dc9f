// Feeds arbitrary file bytes to the JPEG 2000 reader, as a memory file read through the file layer.

#include "core/files/TFileIndex.h"
#include "core/render/Jp2Codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HV50::TString name = "fuzz.jp2";
    HV50::RegisterMemoryFile(name, data, size);
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
    if (HV50::LoadJp2(name, pixels, width, height, hasAlpha))
        HV50::FreeJp2Pixels(pixels);
    HV50::RegisterMemoryFile(name, nullptr, 0);
    return 0;
}
