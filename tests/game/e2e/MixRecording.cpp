/*
 * Points SDL's disk audio driver at a file in a temporary folder and reads that file back as
 * 16-bit samples. Each query measures the file anew, so its answer can grow while the game is
 * still writing. The constructor sets the environment, so the object has to exist before the game
 * opens its audio device.
 */
#include "tests/game/e2e/MixRecording.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace HV50
{
namespace
{

// Two channels of two bytes each; Frames() rounds a partly written frame down.
constexpr std::size_t kBytesPerFrame = 4;

} // namespace

MixRecording::MixRecording() : m_file(m_folder / "mix.raw")
{
    m_environment.Set("SDL_AUDIODRIVER", "disk");
    m_environment.Set("SDL_DISKAUDIOFILE", m_file.c_str());
}

std::size_t MixRecording::Frames() const
{
    // With an error code, a file that does not exist yet counts as 0 frames instead of throwing.
    std::error_code missing;
    const std::uintmax_t bytes = std::filesystem::file_size(m_file, missing);
    return missing ? 0 : static_cast<std::size_t>(bytes / kBytesPerFrame);
}

std::vector<std::int16_t> MixRecording::SamplesFrom(std::size_t first) const
{
    const std::size_t frames = Frames();
    if (first >= frames)
        return {};
    std::vector<std::int16_t> samples((frames - first) * 2);
    std::ifstream file(m_file, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(first * kBytesPerFrame));
    file.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    // A short read would leave trailing zeros that pass for silence, so only the samples that
    // arrived are kept.
    samples.resize(static_cast<std::size_t>(file.gcount()) / 2);
    return samples;
}

bool MixRecording::HeardFrom(std::size_t first) const
{
    const std::vector<std::int16_t> samples = SamplesFrom(first);
    return std::any_of(samples.begin(), samples.end(), [](std::int16_t sample) { return sample != 0; });
}

std::size_t MixRecording::ClippedSamples() const
{
    const std::vector<std::int16_t> samples = SamplesFrom(0);
    return static_cast<std::size_t>(std::count_if(samples.begin(), samples.end(), [](std::int16_t sample)
                                                  { return sample == 32767 || sample == -32768; }));
}

} // namespace HV50
