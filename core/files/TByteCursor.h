#pragma once

#include <cstddef>
#include <cstdint>

namespace HV50
{

// The read position and end-of-file flag of a body whose bytes sit in memory. End of file is
// set by a read that asks for more than remains, as with a stream, and cleared by a seek that
// lands inside the content.
class TByteCursor
{
public:
    int32_t GetPosition() const { return m_position; }
    bool IsEof() const { return m_eof; }

    // Starts at 0 with end of file clear (open) or set (closed).
    void Reset(bool eof);

    // Clamps the target to [0, length]. A target inside (below length, a negative one included)
    // clears end of file; an unknown origin changes nothing.
    void Seek(int32_t length, int32_t offset, int origin);
    // Copies up to count bytes from data (length bytes) at the position and advances.
    size_t Read(const unsigned char* data, int32_t length, void* buffer, size_t count);

private:
    int32_t m_position = 0;
    bool m_eof = true;
};

} // namespace HV50
