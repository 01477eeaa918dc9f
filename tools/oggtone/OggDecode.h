#pragma once

#include <optional>
#include <string>
#include <vector>

namespace HV50
{

// An Ogg Vorbis stream as a player decodes it: samples from -1 to 1, one for each channel in turn.
struct DecodedOgg
{
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> interleaved;
};

// Decodes the whole stream held in the bytes; nothing when it does not read.
std::optional<DecodedOgg> DecodeOgg(const std::string& bytes);

} // namespace HV50
