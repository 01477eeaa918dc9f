#include "core/particles/TParticleCollection.h"

namespace HV50
{

void TParticleCollection::Resize(std::int32_t n, std::int32_t floatsPerRecord, float* buffer)
{
    Reset();
    if (n <= 0 || floatsPerRecord < 0)
        return;
    m_floats = floatsPerRecord;
    if (buffer != nullptr)
        m_buffer = buffer;
    else
    {
        m_owned = std::make_unique<float[]>(static_cast<std::size_t>(n) * floatsPerRecord);
        m_buffer = m_owned.get();
    }
    m_capacity = n;
    m_next.assign(n, kNone);
    m_prev.assign(n, kNone);
    // Taken from the back: record n - 1 first.
    m_free.resize(n);
    for (std::int32_t i = 0; i < n; ++i)
        m_free[i] = i;
}

void TParticleCollection::Reset()
{
    m_owned.reset();
    m_buffer = nullptr;
    m_capacity = m_floats = m_liveCount = 0;
    m_first = kNone;
    m_consecutive = true;
    m_next.clear();
    m_prev.clear();
    m_free.clear();
}

std::int32_t TParticleCollection::TakeFree()
{
    if (m_free.empty())
        return kNone;
    const std::int32_t record = m_free.back();
    m_free.pop_back();
    return record;
}

void TParticleCollection::InsertLive(std::int32_t record)
{
    m_consecutive = m_liveCount == 0 || (m_consecutive && record + 1 == m_first);
    m_prev[record] = kNone;
    m_next[record] = m_first;
    if (m_first != kNone)
        m_prev[m_first] = record;
    m_first = record;
    ++m_liveCount;
}

void TParticleCollection::Remove(std::int32_t record)
{
    const std::int32_t next = m_next[record];
    const std::int32_t prev = m_prev[record];
    m_consecutive = m_liveCount == 1 || (m_consecutive && (prev == kNone || next == kNone));
    if (prev != kNone)
        m_next[prev] = next;
    else
        m_first = next;
    if (next != kNone)
        m_prev[next] = prev;
    m_next[record] = m_prev[record] = kNone;
    m_free.push_back(record);
    --m_liveCount;
}

} // namespace HV50
