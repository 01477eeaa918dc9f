#pragma once

#include "core/files/TByteCursor.h"
#include "core/files/TFileData.h"

namespace HV50
{

// A read-only view of a memory block registered under a name (RegisterMemoryFile). The block
// belongs to whoever registered it.
class TMemoryFile : public TFileData
{
public:
    // Fails for a null block, a negative length and every mode above TFileMode::Read.
    bool Open(const void* data, int32_t length, int mode);

    void Close() override;
    void Unget() override { Seek(-1, TSeekOrigin::Current); }
    // Clamps the position to [0, length].
    void Seek(int32_t offset, int origin) override { m_cursor.Seek(m_size, offset, origin); }
    int32_t GetLength() const override { return m_size; }
    int32_t Tell() const override { return m_cursor.GetPosition(); }
    size_t Read(void* buffer, size_t count) override { return m_cursor.Read(m_data, m_size, buffer, count); }
    size_t Write(const void* buffer, size_t count) override { return 0; }
    // At the end as soon as the position reaches it.
    bool IsEof() const override { return m_cursor.GetPosition() == m_size; }

private:
    const unsigned char* m_data = nullptr;
    int32_t m_size = 0;
    TByteCursor m_cursor;
};

} // namespace HV50
