/*
 * Reads a whole file into memory, decodes it with DecodeOgg and scans the samples for the largest
 * absolute value.
 */
#include "tools/oggtone/OggPeak.h"

#include "tools/oggtone/OggDecode.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace HV50
{

float ReadOggPeak(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1.0f;
    const std::optional<DecodedOgg> decoded =
        DecodeOgg(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    if (!decoded)
        return -1.0f;
    // Starting at 0 makes a silent stream give 0, distinct from the -1 of a failed read.
    float peak = 0.0f;
    for (const float sample : decoded->interleaved)
        peak = std::max(peak, std::fabs(sample));
    return peak;
}

} // namespace HV50
