/*
 * Decodes a whole sound into memory once, then serves reads from that copy. Decode checks the
 * claimed size before the constructor allocates the buffer and fills it from the source.
 */
#include "core/sound/TMemDataSource.h"

#include "core/base/Log.h"

#include <algorithm>
#include <cstring>

namespace HV50
{

std::shared_ptr<TMemDataSource> TMemDataSource::Decode(TSoundDataSource& source, std::uint64_t encodedBytes)
{
    const std::uint64_t claimed = source.GetSize();
    // The encoded size is capped before it is multiplied, which bounds the product; the outer
    // minimum then holds the limit to kMaxBytes. A claim equal to the limit is accepted.
    const std::uint64_t limit = std::min(kMaxBytes, std::min(encodedBytes, kMaxBytes) * kMaxExpansion);
    if (claimed > limit)
    {
        Log(TString::Printf("Sound refused: it claims %llu decoded bytes, at most %llu fit",
                            static_cast<unsigned long long>(claimed),
                            static_cast<unsigned long long>(limit)));
        return nullptr;
    }
    return std::shared_ptr<TMemDataSource>(new TMemDataSource(source));
}

TMemDataSource::TMemDataSource(TSoundDataSource& source)
    : m_data(source.GetSize()), m_channels(source.GetChannels()), m_sampleRate(source.GetSampleRate()),
      m_duration(source.GetDuration())
{
    if (!m_data.empty())
    {
        source.Read(m_data.data(), 0, static_cast<std::uint32_t>(m_data.size()));
    }
}

std::uint32_t TMemDataSource::Read(void* buffer, std::uint32_t position, std::uint32_t count)
{
    // Testing this first keeps the unsigned subtraction below from wrapping. With 100 bytes held,
    // position 90 and count 32 copy 10.
    if (position >= m_data.size())
    {
        return 0;
    }
    const auto copied = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, m_data.size() - position));
    std::memcpy(buffer, m_data.data() + position, copied);
    return copied;
}

} // namespace HV50
