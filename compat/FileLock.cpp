/*
 * Takes an flock on a named file by opening it, checking the opened file and then trying the lock
 * until a deadline passes. The descriptor is the whole state: it is stored only once the lock is
 * won, so each failing path closes its own local one. Closing it is also how the lock is given up,
 * and moving a lock hands the descriptor over and leaves -1 behind.
 */
#include "compat/FileLock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace HV50
{

namespace
{

constexpr auto kPollInterval = std::chrono::milliseconds(5);

std::atomic<int> g_waitCapMs{INT_MAX};

} // namespace

FileLock::~FileLock()
{
    Release();
}

FileLock::FileLock(FileLock&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_error(other.m_error)
{
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_error = other.m_error;
    }
    return *this;
}

FileLock::Result FileLock::Acquire(const std::string& path, int waitMs, mode_t mode, bool (*giveWay)())
{
    Release();
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
    if (descriptor < 0)
    {
        m_error = errno;
        return m_error == ELOOP || m_error == EISDIR ? Result::NotAFile : Result::Failed;
    }
    // Zeroed, so that after a failed fstat the mode is no regular file's and the result is
    // NotAFile.
    struct stat status
    {
    };
    // Asked of the file opened, not of the name, which may have changed meanwhile.
    const bool known = ::fstat(descriptor, &status) == 0;
    if (!known || !S_ISREG(status.st_mode) || status.st_nlink > 1)
    {
        m_error = known ? EINVAL : errno;
        ::close(descriptor);
        return S_ISREG(status.st_mode) ? Result::HardLinked : Result::NotAFile;
    }
    // flock has no time-out of its own: the lock is tried again until the wait is over.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::min(waitMs, g_waitCapMs.load()));
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        m_error = errno;
        if (m_error != EWOULDBLOCK && m_error != EINTR)
        {
            ::close(descriptor);
            return Result::Failed;
        }
        // Checked after a failed try, so a wait of 0 still tries once. An interrupted try (EINTR)
        // counts against the same deadline.
        if (std::chrono::steady_clock::now() >= deadline || (giveWay && giveWay()))
        {
            ::close(descriptor);
            return Result::Held;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    m_descriptor = descriptor;
    m_error = 0;
    return Result::Acquired;
}

void FileLock::Release()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

int FileLock::SetWaitCap(int maxWaitMs)
{
    // Acquire reads the cap once, when it sets its deadline, so a wait already under way keeps the
    // old one.
    return g_waitCapMs.exchange(maxWaitMs);
}

} // namespace HV50
