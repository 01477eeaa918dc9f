#pragma once

#include "core/base/TString.h"
#include "core/files/TFileData.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace HV50
{

// A handle on one open file of any kind: it resolves an engine path (see VirtualPaths.h) and
// owns the body that reads it (disk file, memory block, archive entry or "buffer:" text).
// One thread at a time uses a handle.
class TFile
{
public:
    TFile() = default;
    ~TFile() { Close(); }

    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // Opens an engine path with a TFileMode, closing what was open. "buffer:" opens a new
    // in-memory buffer to write text into. Writing modes create the folders on the way.
    bool Open(const TString& name, int mode);
    void Close();
    bool IsOpen() const { return m_data != nullptr; }

    // Without a body: reads and writes give 0, Seek does nothing, GetLength gives 0, Tell -1,
    // IsEof true and GetMemory null.
    size_t Read(void* buffer, size_t count);
    size_t Write(const void* buffer, size_t count);
    void Seek(int32_t offset, int origin);
    int32_t GetLength() const;
    int32_t Tell() const;
    bool IsEof() const;
    void Unget();
    const void* GetMemory() const;

private:
    std::unique_ptr<TFileData> m_data;
};

// A new open handle, or null when the file does not open. Close it with FileClose.
TFile* OpenFile(const TString& name, int mode);

// True when the system path grants the access: mode bits 4 read, 2 write (6 both, 0 exists).
bool FileAccess(const TString& path, int mode);

// stdio-like wrappers for decoders and parsers; a null handle acts as a closed one.
void FileClose(TFile* file); // deletes the handle
void FileSeek(TFile* file, int32_t offset, int origin);
int32_t FileTell(TFile* file);
size_t FileRead(TFile* file, void* buffer, size_t count);
size_t FileWrite(TFile* file, const void* buffer, size_t count);
bool FileEof(TFile* file);
// The next byte (0-255), or -1 at end of file.
int FileGetc(TFile* file);
void FileUngetc(TFile* file);
bool FileIsClosed(TFile* file);

// Reads one line into buffer, at most size - 1 bytes, NUL-terminated. A line feed ends the line
// and is kept; a carriage return and line feed are kept as one line feed. Stops at end of file.
// Returns the terminating NUL, or null when the file was at its end and nothing was read.
char* FileGets(TFile* file, char* buffer, int size);

} // namespace HV50
