#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

// Which records of a particle buffer are live and which are free. Records are addressed by
// number; the live list is linked through two index arrays and the free list is a stack, so
// creating, walking and removing particles allocates nothing after Resize.
//
// The live list runs newest first (Insert puts a record at its front); the free list hands out
// the most recently freed record first, and after Resize the last record first.
class TParticleCollection
{
public:
    static constexpr std::int32_t kNone = -1;

    TParticleCollection() = default;
    ~TParticleCollection() { Reset(); }
    TParticleCollection(const TParticleCollection&) = delete;
    TParticleCollection& operator=(const TParticleCollection&) = delete;

    // n records of the given floats each, all free, over the buffer (borrowed: never freed here)
    // or over a new zeroed buffer of its own when the buffer is null.
    void Resize(std::int32_t n, std::int32_t floatsPerRecord, float* buffer);
    // Back to no records and no buffer.
    void Reset();

    std::int32_t GetCount() const { return m_liveCount; }
    std::int32_t GetCapacity() const { return m_capacity; }
    std::int32_t GetFloatsPerRecord() const { return m_floats; }

    // The first free record, taken off the free list; kNone when all are in use.
    std::int32_t TakeFree();
    // Puts a record taken by TakeFree at the front of the live list.
    void InsertLive(std::int32_t record);
    // Moves a live record to the front of the free list.
    void Remove(std::int32_t record);

    // Walking the live list: FirstLive, then NextLive until kNone. Read the next record before
    // removing the current one.
    std::int32_t FirstLive() const { return m_first; }
    std::int32_t NextLive(std::int32_t record) const { return m_next[record]; }
    // True when the live list runs FirstLive, FirstLive + 1, ... up to GetCount records, so a
    // walk can count instead of following links. Particles made in one go and removed from
    // either end of the list keep it so.
    bool IsConsecutive() const { return m_consecutive; }
    float* Record(std::int32_t record) const
    {
        return m_buffer + static_cast<std::size_t>(record) * m_floats;
    }

private:
    float* m_buffer = nullptr;
    std::unique_ptr<float[]> m_owned;
    std::int32_t m_capacity = 0;
    std::int32_t m_floats = 0;
    std::int32_t m_liveCount = 0;
    std::int32_t m_first = kNone;
    bool m_consecutive = true;
    std::vector<std::int32_t> m_next;
    std::vector<std::int32_t> m_prev;
    std::vector<std::int32_t> m_free;
};

} // namespace HV50
