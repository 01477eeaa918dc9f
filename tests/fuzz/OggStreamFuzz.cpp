// Feeds arbitrary file bytes to the Ogg Vorbis source that decodes while reading its file: opening,
// reading from the start, and a seek back into the middle.

#include "core/sound/TOggDataSource.h"
#include "tests/fuzz/FuzzMemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint32_t kChunkBytes = 4096;
    constexpr std::uint32_t kMaxReadBytes = 1 << 20; // bounds a crafted endless sound
    const HV50::TFuzzMemoryFile file("fuzz.ogg", data, size);
    HV50::TOggDataSource source;
    if (!source.Open(file.Name(), true))
        return 0;
    std::vector<std::uint8_t> buffer(kChunkBytes);
    std::uint32_t position = 0;
    while (position < kMaxReadBytes)
    {
        const std::uint32_t read = source.Read(buffer.data(), position, kChunkBytes);
        if (read == 0)
            break;
        position += read;
    }
    source.Read(buffer.data(), position / 2, kChunkBytes);
    return 0;
}
