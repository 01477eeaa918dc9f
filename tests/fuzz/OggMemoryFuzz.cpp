// Feeds arbitrary file bytes to the Ogg Vorbis source that holds its compressed file in memory, and
// to the complete decode into memory that short sounds get at load.

#include "core/sound/TMemDataSource.h"
#include "core/sound/TOggDataSource.h"
#include "tests/fuzz/FuzzMemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HV50::TFuzzMemoryFile file("fuzz.ogg", data, size);
    HV50::TOggDataSource source;
    if (!source.Open(file.Name(), false))
        return 0;
    const std::shared_ptr<HV50::TMemDataSource> decoded =
        HV50::TMemDataSource::Decode(source, source.GetEncodedSize());
    if (decoded)
    {
        std::uint8_t last[4];
        decoded->Read(last, static_cast<std::uint32_t>(decoded->GetSize() / 2), sizeof last);
    }
    return 0;
}
