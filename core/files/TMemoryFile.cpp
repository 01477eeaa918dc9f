/*
 * Opens a caller's memory block for reading; Close forgets the pointer and frees nothing. A
 * non-null block of length 0 opens as an empty file.
 */
#include "core/files/TMemoryFile.h"

namespace HV50
{

bool TMemoryFile::Open(const void* data, int32_t length, int mode)
{
    Close();
    if (mode > TFileMode::Read || !data || length < 0)
    {
        return false;
    }
    m_data = static_cast<const unsigned char*>(data);
    m_size = length;
    m_cursor.Reset(false);
    return true;
}

void TMemoryFile::Close()
{
    m_data = nullptr;
    m_size = 0;
    m_cursor.Reset(true);
}

} // namespace HV50
