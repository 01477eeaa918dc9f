#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace HV50
{

// Replaces a file on disk as a whole. The bytes go to a temporary file of this write's own in the
// same folder ("<path>.tmp" and six more letters); only when every write, the flush to the disk
// and the close succeeded is it renamed over the old file. A crash therefore leaves either the old
// or the new file whole, a full disk never leaves a truncated file where a good one was, and two
// programs writing at once never share a temporary file. On any failure the temporary file is
// removed, the caller gets false and the log names the file and the reason. A replaced file keeps
// its permissions; a new one gets what the umask leaves of 0666.
class AtomicFile
{
public:
    AtomicFile() = default;
    ~AtomicFile(); // a file that was not committed is discarded
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts replacing the file at the system path; its folder must exist.
    bool Open(const std::string& path);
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

// Replaces the file at the system path with the bytes, through an AtomicFile.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Removes the temporary files that writes of the path left when their program was killed
// (logged). Only for a caller that holds the lock every writer of the path holds.
void RemoveLeftoverTemporaryFiles(const std::string& path);

// Makes a rename into the folder that holds path durable; the file is in place either way.
void SyncFolder(const std::string& path);

} // namespace HV50
