// Feeds arbitrary file bytes to the binary ".anm" animation reader, as a memory file read through
// the file layer: counts and text lengths come from the input.

#include "core/anim/TAnimatedTexture.h"
#include "tests/fuzz/FuzzMemoryFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HV50::TFuzzMemoryFile file("fuzz.anm", data, size);
    // Never queued for loading: the reader runs here alone.
    const auto texture = HV50::TAnimatedTexture::Create("fuzz.anm?proxyload", false);
    texture->SetLoadState(HV50::TAsset::Loaded);
    if (texture->ReadAnmFile(file.Name()))
    {
        for (std::int32_t frame = -1; frame <= texture->GetFrameCount(); ++frame)
            texture->GetRegistrationPoint(frame);
    }
    return 0;
}
