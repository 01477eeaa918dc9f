// Feeds arbitrary file bytes to the PNG reader, as a memory file read through the file layer.

#include "core/render/PngCodec.h"
#include "tests/fuzz/FuzzMemoryFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HV50::TFuzzMemoryFile file("fuzz.png", data, size);
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
    if (HV50::LoadPng(file.Name(), pixels, width, height, hasAlpha))
        HV50::FreePngPixels(pixels);
    return 0;
}
