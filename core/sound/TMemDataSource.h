#pragma once

#include "core/sound/TSoundDataSource.h"

#include <cstdint>
#include <vector>

namespace HV50
{

// A sound decoded completely into memory, so that playing it costs a copy.
class TMemDataSource : public TSoundDataSource
{
public:
    // Decodes all of source with one read. Bytes the source fails to deliver stay silent.
    explicit TMemDataSource(TSoundDataSource& source);

    std::uint32_t Read(void* buffer, std::uint32_t position, std::uint32_t count) override;
    std::uint64_t GetSize() override { return m_data.size(); }
    int GetSampleRate() override { return m_sampleRate; }
    int GetChannels() override { return m_channels; }
    double GetDuration() override { return m_duration; }

private:
    std::vector<std::uint8_t> m_data;
    int m_channels;
    int m_sampleRate;
    double m_duration;
};

} // namespace HV50
