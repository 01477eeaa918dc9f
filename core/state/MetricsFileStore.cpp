#include "core/state/MetricsFileStore.h"

#include "compat/AtomicFile.h"
#include "core/base/Log.h"
#include "core/base/TString.h"
#include "core/state/PlayerFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HV50
{

namespace
{

// Records wait this long for another copy's rewrite of the file.
constexpr int kLockWaitMs = 2000;

// Set while records are dropped at the cap, so that one log line tells of them all.
bool g_dropping = false;

} // namespace

bool AppendMetricsLine(const std::string& path, const std::string& line)
{
    const TPlayerFileLock lock(path, kLockWaitMs);
    if (!lock.IsHeld())
    {
        Log(TString::Printf("Metrics: %zu bytes of records are not saved to %s", line.size(), path.c_str()));
        return false;
    }
    const int file = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    struct stat status
    {
    };
    bool written = false;
    if (::fstat(file, &status) == 0 && static_cast<std::size_t>(status.st_size) + line.size() > kMaxMetricsFileBytes)
    {
        if (!g_dropping)
            Log(TString::Printf("Metrics: %s holds %zu bytes already; records are dropped until it is posted",
                                path.c_str(), kMaxMetricsFileBytes));
        g_dropping = true;
    }
    // One write of the whole line: a killed process leaves whole lines.
    else if (::write(file, line.data(), line.size()) == static_cast<ssize_t>(line.size()))
        written = true;
    else
        Log(TString::Printf("Metrics: a record could not be written whole to %s", path.c_str()));
    ::close(file);
    if (written)
        g_dropping = false;
    return written;
}

void RemoveMetricsLeftovers(const std::string& path)
{
    // The start does not wait for another copy: its leftovers go at a later start.
    const TPlayerFileLock lock(path, 0);
    if (lock.IsHeld())
        RemoveLeftoverTemporaryFiles(path);
}

bool ReplaceMetricsFile(const std::string& path, const std::string& bytes)
{
    const TPlayerFileLock lock(path, kLockWaitMs);
    if (lock.IsHeld())
        return WriteFileAtomically(path, bytes);
    Log(TString::Printf("Metrics: %s is not saved", path.c_str()));
    return false;
}

std::optional<std::string> ReadMetricsHead(const std::string& path, std::size_t maxBytes)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    std::string head = ReadUpTo(file, maxBytes);
    ::close(file);
    return head;
}

bool RemoveMetricsHead(const std::string& path, const std::string& head)
{
    const TPlayerFileLock lock(path, kLockWaitMs);
    if (!lock.IsHeld())
        return false;
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat status
    {
    };
    std::string rest;
    bool same = false;
    if (::fstat(file, &status) == 0)
    {
        const auto size = static_cast<std::size_t>(status.st_size);
        same = ReadUpTo(file, head.size()) == head;
        // A file grown past the cap before there was one keeps only its newest whole records.
        if (same && size - head.size() > kMaxMetricsFileBytes)
        {
            ::lseek(file, static_cast<off_t>(size - kMaxMetricsFileBytes), SEEK_SET);
            rest = ReadUpTo(file, kMaxMetricsFileBytes);
            rest.erase(0, rest.find('\n') == std::string::npos ? rest.size() : rest.find('\n') + 1);
            Log(TString::Printf("Metrics: %s held more than %zu bytes; the oldest records are dropped",
                                path.c_str(), kMaxMetricsFileBytes));
        }
        else if (same)
            rest = ReadUpTo(file, size - head.size());
    }
    ::close(file);
    if (!same)
    {
        Log(TString::Printf("Metrics: %s no longer starts with the posted records; left as it is",
                            path.c_str()));
        return false;
    }
    return WriteFileAtomically(path, rest);
}

} // namespace HV50
