// Feeds arbitrary bytes to the string table as a string file, plain or (when the first byte is
// odd) packed as ZXML so that the rows reach the scanner after unpacking, then formats what it
// read.

#include "core/files/TStringTable.h"
#include "core/files/ZxmlContainer.h"
#include "tests/fuzz/FuzzMemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string bytes(text);
    if (data[0] & 1)
        HV50::PackZxml(text, bytes);

    const HV50::TFuzzMemoryFile file("strings.xml", reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size());
    HV50::TStringTable table;
    table.SetQuiet(true);
    table.Reload(file.Name());

    // Labels the inputs are likely to reach, and every movie label with arguments that hold
    // escapes of their own.
    for (const char* label : {"a", "A", "1", "FLASH_"})
        table.GetString(label, "%1%", "%a%", "%", "%%", "x");
    HV50::TStringTable::TLabelList labels;
    table.GetFlashLabels(labels);
    for (const auto& entry : labels)
        table.GetString(entry.first, entry.second, "%2%");
    return 0;
}
