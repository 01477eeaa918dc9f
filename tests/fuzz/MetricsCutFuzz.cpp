// Where the post of a metrics file ends: the input, repeated to a length around the post limit,
// must be cut within the limit, at a line end when one lies within it.

#include "core/state/MetricsPosts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace HV50;
    if (size < 3)
        return 0;
    const std::size_t length = kMaxMetricsPost - 1000 + (data[0] | data[1] << 8);
    std::string file;
    file.reserve(length);
    while (file.size() < length)
        file.append(reinterpret_cast<const char*>(data + 2), std::min(size - 2, length - file.size()));

    const std::size_t cut = MetricsPostLength(file.data(), file.size());
    if (file.size() <= kMaxMetricsPost)
    {
        if (cut != file.size())
            std::abort();
        return 0;
    }
    const char* lastLineEnd = static_cast<const char*>(memrchr(file.data(), '\n', kMaxMetricsPost));
    const std::size_t expected =
        lastLineEnd ? static_cast<std::size_t>(lastLineEnd - file.data()) + 1 : kMaxMetricsPost;
    if (cut != expected)
        std::abort();
    return 0;
}
