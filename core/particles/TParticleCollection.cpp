/*
 * Keeps live particles as a ring of fixed-size records whose order is held by position alone. New
 * particles grow the run downward from the front; a walk marks dead ones by place, and the removal
 * step then closes the gaps by copying records. Places are counted from the front record, so
 * nothing may be inserted between marking and removal. Record numbers held across a removal may
 * name other particles afterwards.
 */
#include "core/particles/TParticleCollection.h"

#include <cstring>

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
    // The first particle takes the last record, as the free list of the records in order would.
    m_first = 0;
    // At most every record can be marked in one walk, so this keeps Expire from allocating.
    m_expired.reserve(n);
}

void TParticleCollection::Reset()
{
    m_owned.reset();
    m_buffer = nullptr;
    m_capacity = m_floats = m_liveCount = 0;
    m_first = 0;
    m_last = kNone;
    m_expired.clear();
    m_expired.shrink_to_fit();
}

std::int32_t TParticleCollection::InsertFront()
{
    if (m_liveCount == m_capacity)
        return kNone;
    // Steps down and wraps: with capacity 4 an empty ring hands out 3, 2, 1, 0. The full check
    // above also keeps a capacity of 0 from reaching this.
    m_first = (m_first > 0 ? m_first : m_capacity) - 1;
    if (m_liveCount++ == 0)
        m_last = m_first;
    return m_first;
}

void TParticleCollection::Expire(std::int32_t record)
{
    // With capacity 8 and the front at 6, record 1 is place 1 + 8 - 6 = 3.
    const std::int32_t place = record >= m_first ? record - m_first : record + m_capacity - m_first;
    m_expired.push_back(place);
}

void TParticleCollection::DropExpired()
{
    const auto removed = static_cast<std::int32_t>(m_expired.size());
    if (removed == 0)
        return;
    // The records that stay slide into the gaps from the side that moves fewer of them: the
    // back ones forward, keeping the front, or the front ones backward, keeping the back.
    const std::int32_t firstGap = m_expired.front();
    const std::int32_t lastGap = m_expired.back();
    // Both sides count the removed records too, which cancels out. With 10 live and places 2 and 4
    // expired, 8 > 5, so the front ones move: place 3 to 4, then 0 and 1 to 2 and 3.
    if (m_liveCount - firstGap <= lastGap + 1)
    {
        std::int32_t to = firstGap;
        for (std::int32_t i = 0; i < removed; ++i)
        {
            const std::int32_t from = m_expired[i] + 1;
            const std::int32_t end = i + 1 < removed ? m_expired[i + 1] : m_liveCount;
            MovePlaces(from, to, end - from);
            to += end - from;
        }
    }
    else
    {
        std::int32_t toEnd = lastGap + 1;
        for (std::int32_t i = removed - 1; i >= 0; --i)
        {
            const std::int32_t from = i > 0 ? m_expired[i - 1] + 1 : 0;
            const std::int32_t count = m_expired[i] - from;
            MovePlaces(from, toEnd - count, count);
            toEnd -= count;
        }
        // Must follow the moves, which still count places from the old front, and precede m_last,
        // which counts from the new one.
        m_first = RecordAt(removed);
    }
    m_liveCount -= removed;
    m_last = m_liveCount > 0 ? RecordAt(m_liveCount - 1) : kNone;
    m_expired.clear();
}

void TParticleCollection::MovePlaces(std::int32_t from, std::int32_t to, std::int32_t count)
{
    if (count <= 0 || from == to)
        return;
    const std::size_t recordBytes = static_cast<std::size_t>(m_floats) * sizeof(float);
    // In pieces that wrap round neither where they are read nor where they are written.
    if (to < from)
        while (count > 0)
        {
            const std::int32_t source = RecordAt(from);
            const std::int32_t target = RecordAt(to);
            const std::int32_t n = std::min({count, m_capacity - source, m_capacity - target});
            std::memmove(Record(target), Record(source), n * recordBytes);
            from += n;
            to += n;
            count -= n;
        }
    else
        while (count > 0)
        {
            // Ends are one past the last record, so each is also the number of records down to the
            // buffer's start, which limits the piece.
            const std::int32_t sourceEnd = RecordAt(from + count - 1) + 1;
            const std::int32_t targetEnd = RecordAt(to + count - 1) + 1;
            const std::int32_t n = std::min({count, sourceEnd, targetEnd});
            std::memmove(Record(targetEnd - n), Record(sourceEnd - n), n * recordBytes);
            count -= n;
        }
}

} // namespace HV50
