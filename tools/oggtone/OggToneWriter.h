#pragma once

#include <filesystem>

namespace HV50
{

// Encodes a sine tone of `seconds` at half of full scale into an Ogg Vorbis file; every channel
// carries the same tone. The same arguments give the same bytes. Returns the number of sample
// frames written.
long WriteOggTone(const std::filesystem::path& path, int channels, int sampleRate, double seconds,
                  double frequency);

} // namespace HV50
