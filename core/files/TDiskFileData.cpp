/*
 * Implements the file body interface over a stdio stream. Open goes through OpenRegularFile for a
 * checked descriptor and wraps it in the stream, which then owns it. Reads remember their last
 * byte so that Unget can push it back. Without a stream, the other methods act as on an empty file
 * at its end.
 */
#include "core/files/TDiskFileData.h"

#include "core/files/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace HV50
{

namespace
{

// The open flags and the stdio mode of one file mode. The two must agree, since fdopen needs a
// mode the descriptor's access allows.
struct TOpenWay
{
    int flags;
    const char* stream;
};

TOpenWay OpenWay(int mode)
{
    switch (mode)
    {
    case TFileMode::Write:
        return {O_WRONLY | O_CREAT | O_TRUNC, "wb"};
    case TFileMode::Append:
        return {O_WRONLY | O_CREAT | O_APPEND, "ab"};
    // Neither creates nor truncates: the file must exist, and its content stays until overwritten.
    case TFileMode::Update:
        return {O_RDWR, "rb+"};
    default:
        return {O_RDONLY, "rb"};
    }
}

} // namespace

bool TDiskFileData::Open(const TString& path, int mode)
{
    Close();
    if (path.IsEmpty())
    {
        return false;
    }
    const TOpenWay way = OpenWay(mode);
    const int descriptor = OpenRegularFile(path.c_str(), way.flags);
    if (descriptor < 0)
    {
        return false;
    }
    m_stream = fdopen(descriptor, way.stream);
    if (!m_stream)
    {
        // When fdopen fails, the descriptor still belongs to this method; after success, fclose
        // closes it.
        close(descriptor);
    }
    return m_stream != nullptr;
}

void TDiskFileData::Close()
{
    if (m_stream)
    {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    // Open calls Close first, so a byte read from the previous file cannot be pushed into the next
    // one.
    m_lastByte = -1;
}

void TDiskFileData::Unget()
{
    if (m_stream && m_lastByte >= 0)
    {
        std::ungetc(m_lastByte, m_stream);
    }
    // One read allows one step back; a second Unget in a row does nothing.
    m_lastByte = -1;
}

void TDiskFileData::Seek(int32_t offset, int origin)
{
    if (!m_stream)
    {
        return;
    }
    switch (origin)
    {
    case TSeekOrigin::Current:
        std::fseek(m_stream, offset, SEEK_CUR);
        break;
    case TSeekOrigin::Start:
        std::fseek(m_stream, offset, SEEK_SET);
        break;
    case TSeekOrigin::End:
        std::fseek(m_stream, offset, SEEK_END);
        break;
    default:
        break;
    }
}

int32_t TDiskFileData::GetLength() const
{
    if (!m_stream)
    {
        return 0;
    }
    const long position = std::ftell(m_stream);
    // Measures by moving to the end and back. The position is restored, but the seeks clear the
    // stream's end-of-file flag.
    std::fseek(m_stream, 0, SEEK_END);
    const long length = std::ftell(m_stream);
    std::fseek(m_stream, position, SEEK_SET);
    return static_cast<int32_t>(length);
}

int32_t TDiskFileData::Tell() const
{
    return m_stream ? static_cast<int32_t>(std::ftell(m_stream)) : 0;
}

size_t TDiskFileData::Read(void* buffer, size_t count)
{
    if (!m_stream || count == 0)
    {
        return 0;
    }
    const size_t read = std::fread(buffer, 1, count, m_stream);
    if (read > 0)
    {
        // Stored as unsigned, so a 0xFF byte is 255 and not mistaken for the -1 that means none. A
        // read that gives nothing keeps the earlier byte.
        m_lastByte = static_cast<unsigned char*>(buffer)[read - 1];
    }
    return read;
}

size_t TDiskFileData::Write(const void* buffer, size_t count)
{
    return m_stream ? std::fwrite(buffer, 1, count, m_stream) : 0;
}

bool TDiskFileData::IsEof() const
{
    // feof turns true after a read has run into the end, not on merely reaching the last byte.
    return !m_stream || std::feof(m_stream);
}

} // namespace HV50
