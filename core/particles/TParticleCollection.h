#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

// Which records of a particle buffer hold live particles, and in which order: newest first.
// Records are addressed by number.
//
// The live records are kept as one run of the buffer that wraps round at its end (a ring), in
// live order: a new particle takes the record just before the newest, and the particles removed
// during a walk leave at its end (DropExpired), the ones that stay sliding along the ring in
// their order to close the gaps. So a walk counts records instead of following links, and the
// records it visits lie one after another in memory (but where the ring wraps). Particles that
// expire oldest first, as those of a steady emitter do, leave from the ring's end and nothing
// moves. Nothing allocates after Resize.
class TParticleCollection
{
public:
    static constexpr std::int32_t kNone = -1;

    TParticleCollection() = default;
    ~TParticleCollection() { Reset(); }
    TParticleCollection(const TParticleCollection&) = delete;
    TParticleCollection& operator=(const TParticleCollection&) = delete;

    // n records of the given floats each, none live, over the buffer (borrowed: never freed
    // here) or over a new zeroed buffer of its own when the buffer is null.
    void Resize(std::int32_t n, std::int32_t floatsPerRecord, float* buffer);
    // Back to no records and no buffer.
    void Reset();

    std::int32_t GetCount() const { return m_liveCount; }
    std::int32_t GetCapacity() const { return m_capacity; }
    std::int32_t GetFloatsPerRecord() const { return m_floats; }

    // Puts a new particle at the front of the live list and answers its record (as it was left:
    // the caller fills it); kNone when all records are in use.
    std::int32_t InsertFront();
    // Marks a live record for removal by the next DropExpired. A walk marks the records it
    // removes in its own order, front to back, each once.
    void Expire(std::int32_t record);
    // Removes the marked records from the live list; the others keep their order.
    void DropExpired();

    // Walking the live list: FirstLive, then NextLive until kNone.
    std::int32_t FirstLive() const { return m_liveCount > 0 ? m_first : kNone; }
    std::int32_t NextLive(std::int32_t record) const
    {
        if (record == m_last)
            return kNone;
        return record + 1 < m_capacity ? record + 1 : 0;
    }
    // How many live records, from this one on, follow one another in memory: up to the end of
    // the live list or of the buffer.
    std::int32_t RunFrom(std::int32_t record) const
    {
        const std::int32_t toBufferEnd = m_capacity - record;
        const std::int32_t toListEnd = m_last - record + 1;
        return toListEnd > 0 ? std::min(toListEnd, toBufferEnd) : toBufferEnd;
    }
    float* Record(std::int32_t record) const
    {
        return m_buffer + static_cast<std::size_t>(record) * m_floats;
    }

private:
    // The record at a place of the live list (0 the front).
    std::int32_t RecordAt(std::int32_t place) const
    {
        const std::int32_t record = m_first + place;
        return record < m_capacity ? record : record - m_capacity;
    }
    // Moves the records of `count` places from one place of the live list to another, in the
    // direction that reads every record before it is overwritten.
    void MovePlaces(std::int32_t from, std::int32_t to, std::int32_t count);

    float* m_buffer = nullptr;
    std::unique_ptr<float[]> m_owned;
    std::int32_t m_capacity = 0;
    std::int32_t m_floats = 0;
    std::int32_t m_liveCount = 0;
    // The records of the front and the back of the live list (m_last is kNone while none live).
    std::int32_t m_first = 0;
    std::int32_t m_last = kNone;
    // Places of the records marked by Expire, ascending.
    std::vector<std::int32_t> m_expired;
};

} // namespace HV50
