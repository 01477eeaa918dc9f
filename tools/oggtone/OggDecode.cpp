/*
 * Decodes an Ogg Vorbis stream held in memory into interleaved float samples. DecodeOgg gives
 * vorbisfile a ByteReader and callbacks that read, seek and tell on it as if it were an open file.
 * These share the reader's position, which stays between 0 and the byte count.
 */
#include "tools/oggtone/OggDecode.h"

#include <algorithm>
#include <cstdio>
#include <vorbis/vorbisfile.h>

namespace HV50
{
namespace
{

// The bytes as a file for the decoder.
struct ByteReader
{
    const std::string& bytes;
    std::size_t at = 0;
};

std::size_t ReadBytes(void* buffer, std::size_t size, std::size_t count, void* source)
{
    ByteReader& reader = *static_cast<ByteReader*>(source);
    // Near the end the read is short: with 10 bytes left, a request for 3 items of 4 bytes copies
    // all 10 and returns 2, the whole items.
    const std::size_t taken = std::min(size * count, reader.bytes.size() - reader.at);
    std::copy_n(reader.bytes.data() + reader.at, taken, static_cast<char*>(buffer));
    reader.at += taken;
    return size == 0 ? 0 : taken / size;
}

int SeekBytes(void* source, ogg_int64_t offset, int whence)
{
    ByteReader& reader = *static_cast<ByteReader*>(source);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(reader.at)
                                                  : static_cast<ogg_int64_t>(reader.bytes.size());
    const ogg_int64_t target = base + offset;
    // The end itself is a valid target; refusing anything past it keeps the subtraction in
    // ReadBytes from wrapping.
    if (target < 0 || target > static_cast<ogg_int64_t>(reader.bytes.size()))
        return -1;
    reader.at = static_cast<std::size_t>(target);
    return 0;
}

long TellBytes(void* source)
{
    return static_cast<long>(static_cast<ByteReader*>(source)->at);
}

} // namespace

std::optional<DecodedOgg> DecodeOgg(const std::string& bytes)
{
    ByteReader reader{bytes};
    const ov_callbacks callbacks{ReadBytes, SeekBytes, nullptr, TellBytes};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return std::nullopt;
    DecodedOgg decoded;
    decoded.channels = ov_info(&file, -1)->channels;
    decoded.sampleRate = static_cast<int>(ov_info(&file, -1)->rate);
    float** channelSamples = nullptr;
    int section = 0;
    long frames = 0;
    while ((frames = ov_read_float(&file, &channelSamples, 4096, &section)) > 0)
        for (long n = 0; n < frames; ++n)
            for (int channel = 0; channel < decoded.channels; ++channel)
                decoded.interleaved.push_back(channelSamples[channel][n]);
    ov_clear(&file);
    // A negative count is a decoding error, such as a gap in the data, and drops the samples
    // gathered so far; 0 is the normal end.
    if (frames < 0)
        return std::nullopt;
    return decoded;
}

} // namespace HV50
