/*
 * Turns a data source into blocks of exactly the requested size, keeping the read position between
 * calls. Fill reads, restarts or ends the sound; at the end of a non-looping one it drops the
 * source and queues the notice that reaches the callback through the manager.
 */
#include "core/sound/TSoundSpooler.h"

#include "core/sound/TSoundInstance.h"
#include "core/sound/TSoundManager.h"

#include <cstring>
#include <limits>

namespace HV50
{

namespace
{
// Whole milliseconds of a length in seconds, within the notice's 32-bit range.
std::uint32_t Milliseconds(double seconds)
{
    const double milliseconds = seconds * 1000;
    // Written as a negation so that not a number gives 0 too.
    if (!(milliseconds > 0))
    {
        return 0;
    }
    if (milliseconds >= std::numeric_limits<std::uint32_t>::max())
    {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(milliseconds);
}
} // namespace

TSoundSpooler::TSoundSpooler(std::shared_ptr<TSoundDataSource> source)
    : m_source(std::move(source)), m_duration(m_source ? m_source->GetDuration() : 0)
{
}

TSoundSpooler::TFillResult TSoundSpooler::Fill(std::uint32_t count, std::uint8_t* buffer, bool looping)
{
    std::memset(buffer, 0, count);
    std::uint32_t written = 0;
    std::uint32_t remaining = count;
    std::uint32_t passStart = 0; // written when the current pass over the source began
    bool ended = !m_source;
    while (!ended && remaining > 0)
    {
        const std::uint64_t size = m_source->GetSize();
        std::uint32_t chunk = remaining;
        // The 64-bit sum cannot wrap. Reaching the size exactly counts as the end, so the fill
        // that takes the last byte already reports it. A size beyond 32 bits is not used here;
        // then only a short read ends the pass.
        if (size <= std::numeric_limits<std::uint32_t>::max() &&
            m_position + std::uint64_t{remaining} >= size)
        {
            ended = true;
            chunk = size > m_position ? static_cast<std::uint32_t>(size - m_position) : 0;
        }
        const std::uint32_t got = m_source->Read(buffer + written, m_position, chunk);
        if (got < chunk)
        {
            ended = true;
            chunk = got;
        }
        m_position += chunk;
        written += chunk;
        remaining -= chunk;

        // Looping with size 1000, position 900 and count 300: 100 bytes are read, the position
        // returns to 0, and 200 more follow.
        if (ended && looping)
        {
            // A pass that gave nothing would give nothing again: the sound ends here.
            if (written == passStart)
            {
                break;
            }
            ended = false;
            m_position = 0;
            passStart = written;
        }
        else if (ended)
        {
            // With the source gone, later fills give silence and Rewind returns false, so this
            // branch cannot run again.
            m_source.reset();
            m_position = 0;
            QueueEndNotice();
        }
    }
    return {written, !ended};
}

bool TSoundSpooler::Rewind()
{
    m_position = 0;
    return m_source && m_duration > 0;
}

void TSoundSpooler::QueueEndNotice() const
{
    TSoundManager* manager = TSoundManager::GetInstance();
    std::shared_ptr<TSoundInstance> owner = m_owner.lock();
    if (!m_callBack || !owner || !manager)
    {
        return;
    }
    const std::uint32_t position = owner->GetSound() ? Milliseconds(m_duration) : 0;
    manager->QueueCallBack({std::move(owner), m_callBack, position});
}

} // namespace HV50
