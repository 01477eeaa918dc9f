#pragma once

#include <filesystem>
#include <vector>

namespace HV50
{

// A sine tone of `seconds` at half of full scale, one channel.
std::vector<float> ToneSamples(int sampleRate, double seconds, double frequency);
// Encodes ToneSamples into an Ogg Vorbis file; every channel carries the same tone. The same
// arguments give the same bytes. Returns the number of sample frames written.
long WriteOggTone(const std::filesystem::path& path, int channels, int sampleRate, double seconds,
                  double frequency);
// Encodes the samples (-1 to 1) into an Ogg Vorbis file, the same on every channel. The same
// arguments give the same bytes. Returns the number of sample frames written.
long WriteOggSamples(const std::filesystem::path& path, int channels, int sampleRate,
                     const std::vector<float>& samples);
// Encodes interleaved samples (-1 to 1), one for each channel in turn, into an Ogg Vorbis file.
// The same arguments give the same bytes. Returns the number of sample frames written.
long WriteOggFrames(const std::filesystem::path& path, int channels, int sampleRate,
                    const std::vector<float>& interleaved);

} // namespace HV50
