/*
 * Gives callers one file interface over four kinds of content. Open resolves the name to a
 * location, creates the matching body and hands it to the handle once it has opened; the other
 * methods forward to that body. The free functions wrap a handle pointer for stdio-style callers
 * and accept null. FileGets builds on FileGetc, so line reading works the same for each kind of
 * body.
 */
#include "core/files/TFile.h"

#include "core/files/TDiskFileData.h"
#include "core/files/TFlatFileMap.h"
#include "core/files/TMemoryFile.h"
#include "core/files/TStringFileData.h"
#include "core/files/VirtualPaths.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace HV50
{

namespace
{

// Creates the folders on the way to a file that is about to be written.
void CreateParentFolders(const TString& path)
{
    const std::filesystem::path parent = std::filesystem::path(path.c_str()).parent_path();
    // A bare file name has no folder part, and there is nothing to create.
    if (!parent.empty())
    {
        std::error_code ignored; // the open that follows reports the failure
        std::filesystem::create_directories(parent, ignored);
    }
}

} // namespace

bool TFile::Open(const TString& name, int mode)
{
    // Closing comes first, so after a failed open the handle is closed and does not still refer to
    // the earlier file.
    Close();
    // Checked before the name is resolved; the mode plays no part here.
    if (name == "buffer:")
    {
        auto buffer = std::make_unique<TStringFileData>();
        buffer->Open();
        m_data = std::move(buffer);
        return true;
    }

    const TFileLocation location = ResolveLocation(name, mode == TFileMode::Read);
    switch (location.kind)
    {
    case TFileLocation::TKind::None:
        return false;
    case TFileLocation::TKind::Memory:
    {
        auto memory = std::make_unique<TMemoryFile>();
        if (!memory->Open(location.data, location.length, mode))
        {
            return false;
        }
        // The body is handed over after it opened, so IsOpen does not report true for one that
        // failed.
        m_data = std::move(memory);
        return true;
    }
    case TFileLocation::TKind::ArchiveEntry:
    {
        auto entry = std::make_unique<TFlatFileMap>();
        if (!entry->Open(location, mode))
        {
            return false;
        }
        m_data = std::move(entry);
        return true;
    }
    case TFileLocation::TKind::Disk:
        break;
    }

    // Relies on Read being lower than each writing mode. Update counts as writing too, although it
    // does not create the file itself.
    if (mode > TFileMode::Read)
    {
        CreateParentFolders(location.path);
    }
    auto disk = std::make_unique<TDiskFileData>();
    if (!disk->Open(location.path, mode))
    {
        return false;
    }
    m_data = std::move(disk);
    return true;
}

void TFile::Close()
{
    // Destroying the body releases what it holds; a disk body closes its stream in its destructor.
    m_data.reset();
}

size_t TFile::Read(void* buffer, size_t count)
{
    return m_data ? m_data->Read(buffer, count) : 0;
}

size_t TFile::Write(const void* buffer, size_t count)
{
    return m_data ? m_data->Write(buffer, count) : 0;
}

void TFile::Seek(int32_t offset, int origin)
{
    if (m_data)
    {
        m_data->Seek(offset, origin);
    }
}

int32_t TFile::GetLength() const
{
    return m_data ? m_data->GetLength() : 0;
}

int32_t TFile::Tell() const
{
    return m_data ? m_data->Tell() : -1;
}

bool TFile::IsEof() const
{
    return m_data ? m_data->IsEof() : true;
}

void TFile::Unget()
{
    if (m_data)
    {
        m_data->Unget();
    }
}

const void* TFile::GetMemory() const
{
    return m_data ? m_data->GetMemory() : nullptr;
}

TFile* OpenFile(const TString& name, int mode)
{
    auto file = std::make_unique<TFile>();
    // The caller owns the released handle; on failure the unique_ptr deletes it.
    return file->Open(name, mode) ? file.release() : nullptr;
}

bool FileAccess(const TString& path, int mode)
{
    // The mask drops other bits, such as 1 for execute. What remains of mode 0 is a plain test for
    // existence.
    return path.NotEmpty() && access(path.c_str(), mode & (R_OK | W_OK)) == 0;
}

void FileClose(TFile* file)
{
    delete file;
}

void FileSeek(TFile* file, int32_t offset, int origin)
{
    if (file)
    {
        file->Seek(offset, origin);
    }
}

int32_t FileTell(TFile* file)
{
    return file ? file->Tell() : -1;
}

size_t FileRead(TFile* file, void* buffer, size_t count)
{
    return file ? file->Read(buffer, count) : 0;
}

size_t FileWrite(TFile* file, const void* buffer, size_t count)
{
    return file ? file->Write(buffer, count) : 0;
}

bool FileEof(TFile* file)
{
    return file ? file->IsEof() : true;
}

int FileGetc(TFile* file)
{
    // Unsigned, so a 0xFF byte returns 255 and cannot be taken for the -1 of end of file.
    unsigned char byte = 0;
    if (FileEof(file) || FileRead(file, &byte, 1) != 1)
    {
        return -1;
    }
    return byte;
}

void FileUngetc(TFile* file)
{
    if (file)
    {
        file->Unget();
    }
}

bool FileIsClosed(TFile* file)
{
    return !file || !file->IsOpen();
}

char* FileGets(TFile* file, char* buffer, int size)
{
    if (!file || !buffer || size <= 0)
    {
        return nullptr;
    }
    int stored = 0;
    // One byte stays free for the terminator. With size 1 nothing is read and the result is an
    // empty string.
    while (stored < size - 1)
    {
        const int byte = FileGetc(file);
        if (byte < 0)
        {
            break;
        }
        if (byte == '\r')
        {
            // A carriage return needs a look at the next byte. For "ab" followed by CR LF, the
            // buffer gets a, b and one line feed, and the result is buffer + 3.
            const int next = FileGetc(file);
            if (next == '\n')
            {
                buffer[stored++] = '\n';
                break;
            }
            if (next >= 0)
            {
                // The byte after a lone carriage return is not part of a pair, so it is stepped
                // back over and read again in the next round. The carriage return itself is stored
                // as an ordinary byte.
                file->Seek(-1, TSeekOrigin::Current);
            }
        }
        buffer[stored++] = static_cast<char>(byte);
        if (byte == '\n')
        {
            break;
        }
    }
    buffer[stored] = '\0';
    // An empty line still stores its line feed, so stored is 0 here only when no byte was read;
    // null then tells the end of the file from an empty line.
    if (stored == 0 && file->IsEof())
    {
        return nullptr;
    }
    // Subtracting buffer from the result gives the line's length without a strlen, even when the
    // line contains NUL bytes.
    return buffer + stored;
}

} // namespace HV50
