// Feeds arbitrary file bytes to the PNG reader, as a memory file read through the file layer.

#include "core/files/TFileIndex.h"
#include "core/render/PngCodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HV50::TString name = "fuzz.png";
    HV50::RegisterMemoryFile(name, data, size);
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
    if (HV50::LoadPng(name, pixels, width, height, hasAlpha))
        HV50::FreePngPixels(pixels);
    HV50::RegisterMemoryFile(name, nullptr, 0);
    return 0;
}
