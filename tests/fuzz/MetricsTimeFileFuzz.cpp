// Reads arbitrary bytes as the metrics time file ("time.dat") and writes the total back: the
// first four bytes, as a little-endian count, must come back unchanged; a shorter file counts 0.

#include "core/state/TMetricsFile.h"
#include "tests/fuzz/FuzzTempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace HV50;
    static const FuzzTempFolder folder;
    folder.Place("time.dat", data, size);
    {
        TMetricsFile metrics;
        metrics.SetDataFolder(folder.Path().c_str());
        metrics.ReadTimeFile();
        metrics.WriteTimeFile();
    }
    std::ifstream in(folder.Path() / "time.dat", std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    const std::string expected =
        size >= 4 ? std::string(reinterpret_cast<const char*>(data), 4) : std::string(4, '\0');
    if (written != expected)
        std::abort();
    return 0;
}
