/*
 * Encodes samples held in memory as an Ogg Vorbis file. WriteOggTone makes a sine and passes it to
 * WriteOggSamples, which repeats each sample for every channel and hands the result to
 * WriteOggFrames, where the encoding happens. There the three header packets go out first, then
 * the audio, block by block, through WritePages.
 */
#include "tools/oggtone/OggToneWriter.h"

#include <cmath>
#include <fstream>
#include <vorbis/vorbisenc.h>

namespace HV50
{

namespace
{
// Without flush, a page comes out only once enough data has gathered, and the rest waits in the
// stream; flush forces out what is left, even as a short page.
void WritePages(ogg_stream_state& stream, std::ofstream& output, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page))
    {
        output.write(reinterpret_cast<const char*>(page.header), page.header_len);
        output.write(reinterpret_cast<const char*>(page.body), page.body_len);
    }
}
} // namespace

std::vector<float> ToneSamples(int sampleRate, double seconds, double frequency)
{
    std::vector<float> samples(static_cast<std::size_t>(std::lround(seconds * sampleRate)));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * frequency * static_cast<double>(i) / sampleRate));
    return samples;
}

long WriteOggTone(const std::filesystem::path& path, int channels, int sampleRate, double seconds,
                  double frequency)
{
    return WriteOggSamples(path, channels, sampleRate, ToneSamples(sampleRate, seconds, frequency));
}

long WriteOggSamples(const std::filesystem::path& path, int channels, int sampleRate,
                     const std::vector<float>& source)
{
    std::vector<float> interleaved;
    interleaved.reserve(source.size() * static_cast<std::size_t>(channels));
    for (const float sample : source)
        interleaved.insert(interleaved.end(), static_cast<std::size_t>(channels), sample);
    return WriteOggFrames(path, channels, sampleRate, interleaved);
}

long WriteOggFrames(const std::filesystem::path& path, int channels, int sampleRate,
                    const std::vector<float>& source)
{
    std::ofstream output(path, std::ios::binary);
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, sampleRate, 0.5f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The fixed serial number is part of every page, so a random one would make the bytes differ
    // from run to run.
    ogg_stream_init(&stream, 1);

    ogg_packet header;
    ogg_packet commentHeader;
    ogg_packet codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushing here makes the first audio packet start on a fresh page, as Ogg Vorbis requires.
    WritePages(stream, output, true);

    // Leftover values short of a full frame are dropped: 7 values on 2 channels make 3 frames.
    const auto frames = static_cast<long>(source.size() / static_cast<std::size_t>(channels));
    float** samples = vorbis_analysis_buffer(&dsp, static_cast<int>(frames));
    for (long i = 0; i < frames; ++i)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            samples[channel][i] = source[static_cast<std::size_t>(i * channels + channel)];
        }
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(frames));
    // A count of 0 marks the end of the input, so the encoder can put out its last blocks and
    // close the stream.
    vorbis_analysis_wrote(&dsp, 0);

    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1)
    {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        while (vorbis_bitrate_flushpacket(&dsp, &packet))
        {
            ogg_stream_packetin(&stream, &packet);
            WritePages(stream, output, false);
        }
    }
    WritePages(stream, output, true);

    // The block and the dsp state are cleared before the info, which the dsp state still points
    // to.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return frames;
}

} // namespace HV50
