// Feeds arbitrary file bytes to the XML animation reader, as a memory file read through the file
// layer: frames, anchors, transforms, timelines and key frames, with the script element read.

#include "core/anim/TAnimatedTexture.h"
#include "core/base/Settings.h"
#include "tests/fuzz/FuzzMemoryFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HV50::SetSetting("animreadoldscript", "1");
    const HV50::TFuzzMemoryFile file("fuzz.xml", data, size);
    // Never queued for loading: the reader runs here alone.
    const auto texture = HV50::TAnimatedTexture::Create("fuzz.xml?proxyload", false);
    texture->SetLoadState(HV50::TAsset::Loaded);
    if (texture->ReadSequenceXml(file.Name()))
    {
        for (std::int32_t frame = -1; frame <= texture->GetFrameCount(); ++frame)
            texture->GetFrameRect(frame);
    }
    return 0;
}
