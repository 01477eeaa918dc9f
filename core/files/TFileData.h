#pragma once

#include <cstddef>
#include <cstdint>

namespace HV50
{

// Open modes of TFile::Open and the file bodies. Any other value opens a disk file for reading.
struct TFileMode
{
    enum : int
    {
        Read = 0,   // "rb"
        Write = 1,  // "wb": truncate or create
        Append = 2, // "ab"
        Update = 3, // "rb+": read and write in place
    };
};

// Seek origins. Note the order: unlike stdio, 0 is the current position.
struct TSeekOrigin
{
    enum : int
    {
        Current = 0,
        Start = 1,
        End = 2,
    };
};

// The body behind a TFile: reads, writes and seeks one kind of storage. Each body has its own
// Open, since each is opened from something different (a path, a memory block, an archive entry).
class TFileData
{
public:
    virtual ~TFileData() = default;

    virtual void Close() = 0;
    // Steps back over the last byte read.
    virtual void Unget() = 0;
    virtual void Seek(int32_t offset, int origin) = 0;
    virtual int32_t GetLength() const = 0;
    virtual int32_t Tell() const = 0;
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t count) = 0;
    virtual bool IsEof() const = 0;
    // The whole content when the body holds it in one block, else null.
    virtual const void* GetMemory() const { return nullptr; }
};

} // namespace HV50
