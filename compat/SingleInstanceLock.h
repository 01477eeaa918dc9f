#pragma once

#include <string>

namespace HV50
{

// Keeps a second copy of the game from running: an advisory lock (flock) on a file of the given
// name in the runtime folder ($XDG_RUNTIME_DIR, else /tmp). The holder removes the file when it
// lets go, so nothing is left behind. The holder also listens on a local socket, so that a second
// copy can ask it to bring its window forward before it exits.
class SingleInstanceLock
{
public:
    enum class Result
    {
        Acquired,
        HeldElsewhere,
        Failed, // the lock file could not be made; the caller runs without the check
    };

    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // The name must be a plain file name (no "/").
    Result Acquire(const std::string& name);

    // From a second copy: asks the holder of the lock to show its window.
    static bool AskHolderToShow(const std::string& name);

    // For the holder: true when at least one request arrived since the last call.
    bool TakeShowRequest();

    static std::string RuntimeFolder();

private:
    std::string m_path; // of the lock file, removed when the lock is let go
    int m_lockFile = -1;
    int m_listener = -1;
};

} // namespace HV50
