#pragma once

#include "core/files/TByteCursor.h"
#include "core/files/TFileData.h"

#include <memory>

namespace HV50
{

// The "buffer:" file: a growable in-memory buffer that text is written into. Its content lives
// only as long as the handle is open; the writer takes it with GetMemory and GetLength first.
class TStringFileData : public TFileData
{
public:
    // Starts an empty buffer; always succeeds.
    bool Open();

    void Close() override;
    // Steps back one byte; end of file is cleared.
    void Unget() override { Seek(-1, TSeekOrigin::Current); }
    // Clamps the position to [0, length]; a position inside the content clears end of file.
    void Seek(int32_t offset, int origin) override { m_cursor.Seek(m_length, offset, origin); }
    int32_t GetLength() const override { return m_length; }
    int32_t Tell() const override { return m_cursor.GetPosition(); }
    // Reading past the content returns the rest and sets end of file.
    size_t Read(void* buffer, size_t count) override
    {
        return m_cursor.Read(m_buffer.get(), m_length, buffer, count);
    }
    // Writes at the position, growing the buffer; no NUL is appended. Returns 0 when the
    // content would pass 2 GiB.
    size_t Write(const void* buffer, size_t count) override;
    bool IsEof() const override { return m_cursor.IsEof(); }
    const void* GetMemory() const override { return m_buffer.get(); }

private:
    std::unique_ptr<unsigned char[]> m_buffer;
    int32_t m_capacity = 0;
    int32_t m_length = 0; // bytes written so far (the high-water mark)
    TByteCursor m_cursor;
};

} // namespace HV50
