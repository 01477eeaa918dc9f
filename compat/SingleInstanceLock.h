#pragma once

#include "compat/FileLock.h"

#include <functional>
#include <string>

namespace HV50
{

// Keeps a second copy of the game from running on the same player folder: an advisory lock
// (flock) on a file in that folder, so that copies started with any environment meet at the same
// lock. The holder removes the file when it lets go, and so does the process when it is ended
// for a shutdown that overran (see RemoveAtForcedEnd), so nothing is left behind. The holder also
// listens on a local socket, named after the lock file, in a folder only the player can reach (see
// PrivateFolder), so that a second copy can ask it to bring its window forward before it exits; a
// second copy waits for it no longer than it is told to. Which folder that is follows the
// environment: a second copy that finds another one cannot ask, but the lock holds all the same.
class SingleInstanceLock
{
public:
    enum class Result
    {
        Acquired,
        HeldElsewhere,
        Failed, // the lock file could not be made or locked; the caller runs without the check
    };

    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // The lock file's full path; the file is made when missing.
    Result Acquire(const std::string& path);

    // What the holder made of a second copy's request to show its window.
    enum class ShowAnswer
    {
        NoHolder, // nobody listens for requests for the lock file
        Shown,    // the holder brought its window forward
        NotShown, // the holder has no window on a display to bring forward
        NoAnswer, // the holder took no request within the wait (it may be starting up)
    };

    // From a second copy: asks the holder of the lock file to show its window and waits up to the
    // given time for its answer, also when the holder is stopped or something else holds the
    // socket's name.
    static ShowAnswer AskHolderToShow(const std::string& path, int waitMilliseconds);

    // For the holder: when requests arrived since the last call, runs show once, tells every
    // asker what it answered, and returns true.
    bool AnswerShowRequests(const std::function<bool()>& show);

    // The folder of the show sockets: $XDG_RUNTIME_DIR when it is a folder (not a link) of
    // the player's own that no one else may enter; else "hv50-<uid>" in $TMPDIR (else /tmp); else,
    // when another user took that, "hv50-<uid>" in $XDG_CACHE_HOME (else ~/.cache). The last two
    // are made with mode 0700 when missing, and checked as the first. Empty when none will do.
    static std::string PrivateFolder();
    // Where the holder of the lock file takes show requests; empty when there is no private
    // folder for it.
    static std::string ShowSocketPath(const std::string& path);

private:
    void ListenForShowRequests(const std::string& path);

    std::string m_path;       // of the lock file, removed when the lock is let go
    std::string m_socketPath; // removed when the lock is let go
    FileLock m_lock;
    int m_listener = -1;
};

} // namespace HV50
