#pragma once

#include "core/base/TString.h"

#include <cstddef>
#include <string>

namespace HV50
{

// Replaces a file on disk as a whole. Everything goes to a temporary file in the same folder;
// only when every write, the flush to the disk and the close succeeded is it renamed over the
// old file. On any failure the old file stays as it was, the temporary file is removed, the
// caller gets false and the log names the file and the reason. A full disk therefore never
// leaves a truncated file where a good one was.
class TAtomicFile
{
public:
    TAtomicFile() = default;
    ~TAtomicFile(); // a file that was not committed is discarded
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Starts replacing the file an engine path names (it must resolve to a disk file), creating
    // the folders on the way.
    bool Open(const TString& name);
    // False (logged once) when this or an earlier write failed; later writes do nothing.
    bool Write(const void* data, std::size_t size);
    // Flushes the temporary file to the disk, closes it and renames it into place.
    bool Commit();
    // Drops the temporary file; the old file stays.
    void Discard();

    bool HasFailed() const { return m_failed; }

private:
    bool Fail(const char* step, int error);

    std::string m_path;
    std::string m_temporaryPath;
    int m_descriptor = -1;
    bool m_failed = false;
};

// Replaces the file an engine path names with the bytes given, through a TAtomicFile.
bool WriteFileAtomically(const TString& name, const void* data, std::size_t size);

} // namespace HV50
