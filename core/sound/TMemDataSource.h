#pragma once

#include "core/sound/TSoundDataSource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

// A sound decoded completely into memory, so that playing it costs a copy.
class TMemDataSource : public TSoundDataSource
{
public:
    // The most decoded bytes one compressed byte is believed to hold: ten minutes of silent 48 kHz
    // stereo Vorbis expand about 3,400 times, real sounds far less.
    static constexpr std::uint64_t kMaxExpansion = 16384;
    // The most bytes held for one sound, about 25 minutes of 44.1 kHz stereo.
    static constexpr std::uint64_t kMaxBytes = std::uint64_t(256) << 20;

    // Decodes all of source with one read; bytes the source fails to deliver stay silent. Null
    // (logged) when the size the source claims is above kMaxBytes or more than encodedBytes of
    // compressed sound can hold, so a crafted header cannot claim gigabytes.
    static std::shared_ptr<TMemDataSource> Decode(TSoundDataSource& source, std::uint64_t encodedBytes);

    std::uint32_t Read(void* buffer, std::uint32_t position, std::uint32_t count) override;
    std::uint64_t GetSize() override { return m_data.size(); }
    int GetSampleRate() override { return m_sampleRate; }
    int GetChannels() override { return m_channels; }
    double GetDuration() override { return m_duration; }

private:
    explicit TMemDataSource(TSoundDataSource& source);

    std::vector<std::uint8_t> m_data;
    int m_channels;
    int m_sampleRate;
    double m_duration;
};

} // namespace HV50
