#pragma once

#include <string>
#include <sys/types.h>

namespace HV50
{

// An exclusive advisory lock (flock) on a file that several programs share: held until the
// object lets go or goes, or the process ends. The file is opened without following a link and
// must be a plain file of this one name: what is written to a lock file (a note, the log) would
// otherwise go to another file too. Failures come back as results, never as log lines: the
// engine's own log takes such a lock.
class FileLock
{
public:
    enum class Result
    {
        Acquired,
        Held,       // another holder kept it for the whole wait
        NotAFile,   // a link, a folder or another kind of file has the name
        HardLinked, // a plain file that has other names too (as a copied folder may hold)
        Failed,     // the file could not be opened or locked (GetError tells why)
    };

    FileLock() = default;
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens the file, made with the mode (less the umask) when missing, and locks it, waiting up
    // to waitMs for another holder to let go; the wait ends early (Held) once giveWay, asked
    // between tries, answers true. A lock already held is let go first.
    Result Acquire(const std::string& path, int waitMs, mode_t mode = 0644, bool (*giveWay)() = nullptr);
    void Release();

    bool IsHeld() const { return m_descriptor >= 0; }
    // The locked file, open for reading and writing; -1 when no lock is held.
    int GetDescriptor() const { return m_descriptor; }
    // The errno of the last result other than Acquired.
    int GetError() const { return m_error; }

    // Caps how long any lock of this process waits (a test stands in for a lock held too long
    // with 0) and returns the cap it replaces; without a cap each lock waits as long as asked.
    static int SetWaitCap(int maxWaitMs);

private:
    int m_descriptor = -1;
    int m_error = 0;
};

} // namespace HV50
