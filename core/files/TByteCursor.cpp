/*
 * Holds the stream-like rules for content in memory, apart from the bytes: the caller passes data
 * and length with each call, and the cursor keeps just position and flag.
 */
#include "core/files/TByteCursor.h"

#include "core/files/TFileData.h"

#include <algorithm>
#include <cstring>

namespace HV50
{

void TByteCursor::Reset(bool eof)
{
    m_position = 0;
    m_eof = eof;
}

void TByteCursor::Seek(int32_t length, int32_t offset, int origin)
{
    int64_t target = m_position;
    switch (origin)
    {
    case TSeekOrigin::Current:
        target += offset;
        break;
    case TSeekOrigin::Start:
        target = offset;
        break;
    case TSeekOrigin::End:
        // With length 100, offset -10 gives 90. The 64-bit sum cannot overflow.
        target = int64_t{length} + offset;
        break;
    default:
        return;
    }
    // A target beyond the end leaves the end-of-file flag as it was, while one exactly at length
    // goes on and clears it.
    if (target > length)
    {
        m_position = length;
        return;
    }
    m_position = static_cast<int32_t>(std::max<int64_t>(target, 0));
    m_eof = false;
}

size_t TByteCursor::Read(const unsigned char* data, int32_t length, void* buffer, size_t count)
{
    const size_t remaining = static_cast<size_t>(std::max(length - m_position, 0));
    // Reading exactly what remains does not set the flag; with 10 bytes left, asking for 11 does.
    if (count > remaining)
    {
        m_eof = true;
        count = remaining;
    }
    if (count > 0)
    {
        std::memcpy(buffer, data + m_position, count);
        m_position += static_cast<int32_t>(count);
    }
    return count;
}

} // namespace HV50
