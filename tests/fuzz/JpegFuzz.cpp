// Feeds arbitrary file bytes to the JPEG reader, as a memory file read through the file layer.

#include "core/render/JpegCodec.h"
#include "tests/fuzz/FuzzMemoryFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HV50::TFuzzMemoryFile file("fuzz.jpg", data, size);
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (HV50::LoadJpeg(file.Name(), pixels, width, height))
        HV50::FreeJpegPixels(pixels);
    return 0;
}
