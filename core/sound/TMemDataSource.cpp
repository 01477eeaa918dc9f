#include "core/sound/TMemDataSource.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace HV50
{

TMemDataSource::TMemDataSource(TSoundDataSource& source)
    : m_channels(source.GetChannels()), m_sampleRate(source.GetSampleRate()), m_duration(source.GetDuration())
{
    // Byte positions are 32-bit; a larger sound keeps what they can address.
    constexpr std::uint64_t kMaxBytes = std::numeric_limits<std::uint32_t>::max() & ~std::uint32_t{3};
    m_data.resize(std::min(source.GetSize(), kMaxBytes));
    source.Read(m_data.data(), 0, static_cast<std::uint32_t>(m_data.size()));
}

std::uint32_t TMemDataSource::Read(void* buffer, std::uint32_t position, std::uint32_t count)
{
    if (position >= m_data.size())
    {
        return 0;
    }
    const auto copied = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, m_data.size() - position));
    std::memcpy(buffer, m_data.data() + position, copied);
    return copied;
}

} // namespace HV50
