// Feeds arbitrary file bytes to the JPEG 2000 reader, as a memory file read through the file layer.

#include "core/render/Jp2Codec.h"
#include "tests/fuzz/FuzzMemoryFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HV50::TFuzzMemoryFile file("fuzz.jp2", data, size);
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
    if (HV50::LoadJp2(file.Name(), pixels, width, height, hasAlpha))
        HV50::FreeJp2Pixels(pixels);
    return 0;
}
