#pragma once

#include <filesystem>

namespace HV50
{

// The largest sample size, over every channel, of an Ogg Vorbis file as a player decodes it:
// lossy coding can rebuild a wave with peaks above those it was given. -1 when the file does not
// read.
float ReadOggPeak(const std::filesystem::path& path);

} // namespace HV50
