#include "tools/oggtone/OggPeak.h"

#include <algorithm>
#include <cmath>
#include <vorbis/vorbisfile.h>

namespace HV50
{

float ReadOggPeak(const std::filesystem::path& path)
{
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return -1.0f;
    const int channels = ov_info(&file, -1)->channels;
    float peak = 0.0f;
    float** channelSamples = nullptr;
    int section = 0;
    long frames = 0;
    while ((frames = ov_read_float(&file, &channelSamples, 4096, &section)) > 0)
        for (int channel = 0; channel < channels; ++channel)
            for (long n = 0; n < frames; ++n)
                peak = std::max(peak, std::fabs(channelSamples[channel][n]));
    ov_clear(&file);
    return frames < 0 ? -1.0f : peak;
}

} // namespace HV50
