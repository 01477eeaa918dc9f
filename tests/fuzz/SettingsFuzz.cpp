// Feeds arbitrary bytes to the settings reader as a settings file, plain or packed: the XML
// loader, then every root child stored as a setting.

#include "core/base/Settings.h"
#include "core/files/LoadSettings.h"
#include "tests/fuzz/FuzzMemoryFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const HV50::TFuzzMemoryFile file("settings.xml", data, size);
    HV50::ClearSettings();
    HV50::LoadSettingsFile(file.Name());
    return 0;
}
