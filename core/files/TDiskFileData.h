#pragma once

#include "core/base/TString.h"
#include "core/files/TFileData.h"

#include <cstdio>

namespace HV50
{

// A regular file on disk, through a standard stream.
class TDiskFileData : public TFileData
{
public:
    TDiskFileData() = default;
    TDiskFileData(const TDiskFileData&) = delete;
    TDiskFileData& operator=(const TDiskFileData&) = delete;
    ~TDiskFileData() override { Close(); }

    // Opens a system path with a TFileMode; an empty path and anything but a regular file fail
    // (see OpenRegularFile).
    bool Open(const TString& path, int mode);

    void Close() override;
    void Unget() override;
    void Seek(int32_t offset, int origin) override;
    int32_t GetLength() const override;
    int32_t Tell() const override;
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    bool IsEof() const override;

private:
    FILE* m_stream = nullptr;
    int m_lastByte = -1; // the last byte read, -1 after an unget
};

} // namespace HV50
