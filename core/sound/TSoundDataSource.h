#pragma once

#include <cstdint>

namespace HV50
{

// Decoded sound as 16-bit signed little-endian PCM, channels interleaved; one sample frame is
// 2 * channels bytes and byte positions count from the start of the PCM.
class TSoundDataSource
{
public:
    virtual ~TSoundDataSource() = default;

    // Copies up to count bytes from a byte position; fewer only at the end of the data.
    virtual std::uint32_t Read(void* buffer, std::uint32_t position, std::uint32_t count) = 0;
    // Total PCM bytes.
    virtual std::uint64_t GetSize() = 0;
    virtual int GetSampleRate() = 0;
    virtual int GetChannels() = 0;
    // Seconds.
    virtual double GetDuration() = 0;
};

} // namespace HV50
