/*
 * Keeps the log in a file that is locked before it is touched: Open tries the candidate names in
 * turn, and Take locks one, empties it and makes it the current file. Append then writes at an
 * offset the object tracks itself, with no help from a shared file position. The lock object
 * supplies the descriptor, so releasing it also ends writing. Append does not check the name, so a
 * caller asks IsStillOurs first and calls MakeAnew when the answer is no.
 */
#include "core/base/LogFile.h"

#include "compat/SetAside.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace HV50
{

namespace
{

constexpr long kWrapAfter = 102400;
constexpr long kWrapTo = 51200;
constexpr char kWrapBanner[] = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";
constexpr int kLogNames = 16; // "logfile.txt", then "logfile-2.txt" to "logfile-16.txt"

std::string LogFileName(int number)
{
    return number == 1 ? "logfile.txt" : "logfile-" + std::to_string(number) + ".txt";
}

// Uses lstat because stat would follow the link and describe its target.
bool IsLink(const std::string& path)
{
    struct stat status
    {
    };
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A short write counts as a failure, although the bytes that did fit stay in the file.
bool WriteWhole(int descriptor, const char* text, std::size_t size, long offset)
{
    return ::pwrite(descriptor, text, size, offset) == static_cast<ssize_t>(size);
}

} // namespace

bool TLogFile::Open(const std::string& folder)
{
    Close();
    for (int number = 1; number <= kLogNames; ++number)
    {
        const FileLock::Result result = Take(folder + "/" + LogFileName(number));
        if (result == FileLock::Result::Acquired)
            return true;
        // Failed ends the search at once, while the remaining results move on to the next number.
        if (result == FileLock::Result::Failed)
            return false;
    }
    return false;
}

void TLogFile::Close()
{
    m_lock.Release();
    m_path.clear();
    m_offset = 0;
}

FileLock::Result TLogFile::Take(const std::string& path)
{
    // Works on a local lock so that a failure on the way leaves the members as they were.
    FileLock lock;
    FileLock::Result result = lock.Acquire(path, 0);
    // A link is the previous log's name pointing elsewhere: only the link goes, never its target.
    if (result == FileLock::Result::NotAFile && IsLink(path) && ::unlink(path.c_str()) == 0)
        result = lock.Acquire(path, 0);
    // Emptying a file with other names would empty it under all of them.
    if (result == FileLock::Result::HardLinked && !SetFileAside(path, path + ".bad").empty())
        result = lock.Acquire(path, 0);
    if (result != FileLock::Result::Acquired)
        return result;
    // Truncates after the lock is held; earlier, it could empty a log that another copy is
    // writing.
    if (::ftruncate(lock.GetDescriptor(), 0) != 0)
        return FileLock::Result::Failed;
    m_lock = std::move(lock);
    m_path = path;
    m_offset = 0;
    return result;
}

bool TLogFile::IsStillOurs() const
{
    struct stat own
    {
    };
    struct stat named
    {
    };
    // The link count reveals a second name for the same file. Device and inode identify the file,
    // and lstat keeps a link at the name from passing as it.
    return IsOpen() && ::fstat(GetDescriptor(), &own) == 0 && own.st_nlink == 1 &&
           ::lstat(m_path.c_str(), &named) == 0 && named.st_dev == own.st_dev && named.st_ino == own.st_ino;
}

std::string TLogFile::MakeAnew()
{
    // Releases the lock but keeps m_path, unlike Close: Take needs the path, and if it fails the
    // next line's check can try the same name again.
    m_lock.Release();
    struct stat status
    {
    };
    const std::string aside =
        ::lstat(m_path.c_str(), &status) == 0 ? SetFileAside(m_path, m_path + ".bad") : "";
    Take(m_path);
    return aside;
}

bool TLogFile::Append(const std::string& line)
{
    // A line starting at 102,390 with 100 bytes is still written whole; the next start, 102,490,
    // wraps. The offset moves after a complete write, so a failed line is overwritten by the next
    // one.
    long start = m_offset;
    if (start > kWrapAfter)
    {
        if (!WriteWhole(GetDescriptor(), kWrapBanner, sizeof(kWrapBanner) - 1, kWrapTo))
            return false;
        start = kWrapTo + static_cast<long>(sizeof(kWrapBanner) - 1);
    }
    if (!WriteWhole(GetDescriptor(), line.data(), line.size(), start))
        return false;
    m_offset = start + static_cast<long>(line.size());
    return true;
}

} // namespace HV50
