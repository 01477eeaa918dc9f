/*
 * Implements a writable in-memory file whose buffer grows on demand. Write works at the cursor, so
 * it can overwrite earlier bytes as well as extend the content.
 */
#include "core/files/TStringFileData.h"

#include <algorithm>
#include <cstring>

namespace HV50
{

bool TStringFileData::Open()
{
    Close();
    m_cursor.Reset(false);
    return true;
}

void TStringFileData::Close()
{
    m_buffer.reset();
    m_capacity = 0;
    m_length = 0;
    m_cursor.Reset(true);
}

size_t TStringFileData::Write(const void* buffer, size_t count)
{
    const int32_t position = m_cursor.GetPosition();
    // The count is capped before the cast so that a huge value cannot turn negative. A capped
    // count at position 0 still passes the end test, hence the separate test on count.
    const int64_t end = int64_t{position} + static_cast<int64_t>(std::min<size_t>(count, INT32_MAX));
    if (count > size_t{INT32_MAX} || end > INT32_MAX)
    {
        return 0;
    }
    if (end > m_capacity)
    {
        // Double, and when that is still short add twice the request, so that a run of small
        // writes copies the content only a few times.
        int64_t capacity = int64_t{m_capacity} * 2;
        // From empty, writing 10 bytes allocates 20. With 15 bytes held, 30 more need 45: doubling
        // gives 40, which is short, so the capacity becomes 40 + 60 = 100.
        if (capacity < end)
        {
            capacity += 2 * static_cast<int64_t>(count);
        }
        capacity = std::min<int64_t>(capacity, INT32_MAX);
        auto grown = std::make_unique<unsigned char[]>(static_cast<size_t>(capacity));
        if (m_length > 0)
        {
            std::memcpy(grown.get(), m_buffer.get(), static_cast<size_t>(m_length));
        }
        // Frees the old block, so a pointer taken earlier with GetMemory is no longer valid.
        m_buffer = std::move(grown);
        m_capacity = static_cast<int32_t>(capacity);
    }
    if (count > 0)
    {
        std::memcpy(m_buffer.get() + position, buffer, count);
    }
    // The length must be raised before the seek, which clamps to it. Overwriting in the middle
    // leaves it unchanged.
    m_length = std::max(m_length, static_cast<int32_t>(end));
    m_cursor.Seek(m_length, static_cast<int32_t>(end), TSeekOrigin::Start);
    return count;
}

} // namespace HV50
