/*
 * Writes a file so that its path holds either the old or the new content whole. Open creates a
 * sibling temporary file, Write appends to it, and Commit flushes, closes and renames it over the
 * target, then syncs the folder. Any failing step goes through Fail, which logs, marks the object
 * failed and discards the temporary file, so later Write and Commit calls just return false until
 * the next Open. The free functions wrap this sequence, sweep up leftovers and sync a folder.
 */
#include "compat/AtomicFile.h"

#include "compat/CompatLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace HV50
{

namespace
{

constexpr const char* kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryLetters = 6;
constexpr int kNameAttempts = 16;

// "<path>.tmp" and six letters no other writer picks.
std::string TemporaryName(const std::string& path, std::mt19937& random)
{
    // The array holds 62 letters plus the terminating zero, hence the -1 below. Six letters give
    // 62^6, about 57 billion names.
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = path + kTemporarySuffix;
    for (std::size_t letter = 0; letter < kTemporaryLetters; ++letter)
        name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

} // namespace

AtomicFile::~AtomicFile()
{
    Discard();
}

bool AtomicFile::Open(const std::string& path)
{
    // An object can be used again: an uncommitted earlier write is dropped before its path is
    // overwritten.
    Discard();
    m_failed = false;
    m_path = path;
    if (m_path.empty())
    {
        CompatLog("AtomicFile: no file is named: nothing written");
        m_failed = true;
        return false;
    }
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        m_temporaryPath = TemporaryName(m_path, random);
        // 0666 as for any new file: the umask decides the rest.
        m_descriptor = ::open(m_temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL makes open fail with EEXIST if the name is taken. Only that is worth another
        // name; other errors would repeat.
        if (m_descriptor >= 0 || errno != EEXIST)
            break;
    }
    if (m_descriptor < 0)
    {
        const int error = errno;
        // Fail calls Discard, which unlinks this path. After 16 taken names it belongs to another
        // writer, so it must be forgotten first.
        m_temporaryPath.clear();
        return Fail("cannot create a temporary file for", error);
    }
    struct stat old
    {
    };
    // The mask drops the file type bits. With no old file, stat fails and the umask's mode stays.
    if (::stat(m_path.c_str(), &old) == 0)
        ::fchmod(m_descriptor, old.st_mode & 07777);
    return true;
}

bool AtomicFile::Write(const void* data, std::size_t size)
{
    if (m_failed || m_descriptor < 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = ::write(m_descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so it is reported as a full disk.
        if (written <= 0)
            return Fail("cannot write", written < 0 ? errno : ENOSPC);
        // A write may be partial: if 4 of 10 bytes went out, the loop goes on with the remaining
        // 6.
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (m_failed || m_descriptor < 0)
    {
        Discard();
        return false;
    }
    // The data must be on the disk before the rename, or a crash could leave the new name on
    // incomplete content.
    if (::fsync(m_descriptor) != 0)
        return Fail("cannot flush", errno);
    const int descriptor = m_descriptor;
    // Cleared before the close, so that Discard cannot close the same number twice if close fails.
    m_descriptor = -1;
    if (::close(descriptor) != 0)
        return Fail("cannot close", errno);
    if (std::rename(m_temporaryPath.c_str(), m_path.c_str()) != 0)
        return Fail("cannot rename the temporary file onto", errno);
    m_temporaryPath.clear();
    SyncFolder(m_path);
    return true;
}

void AtomicFile::Discard()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    if (!m_temporaryPath.empty())
        ::unlink(m_temporaryPath.c_str());
    m_temporaryPath.clear();
}

bool AtomicFile::Fail(const char* step, int error)
{
    if (!m_failed)
        CompatLog("AtomicFile: %s %s: %s; the old file is kept", step, m_path.c_str(), std::strerror(error));
    m_failed = true;
    Discard();
    return false;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    AtomicFile file;
    return file.Open(path) && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

void RemoveLeftoverTemporaryFiles(const std::string& path)
{
    const std::filesystem::path file(path);
    const std::string prefix = file.filename().string() + kTemporarySuffix;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error))
    {
        const std::string name = entry.path().filename().string();
        // For "a.txt" the prefix "a.txt.tmp" has 9 characters, so only regular files with names of
        // exactly 15 match.
        if (name.size() != prefix.size() + kTemporaryLetters || name.compare(0, prefix.size(), prefix) != 0 ||
            !entry.is_regular_file(error))
            continue;
        if (std::filesystem::remove(entry.path(), error))
            CompatLog("AtomicFile: removed %s, left by a write that did not end", entry.path().c_str());
    }
}

void SyncFolder(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

} // namespace HV50
