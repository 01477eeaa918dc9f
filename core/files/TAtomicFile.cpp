#include "core/files/TAtomicFile.h"

#include "core/base/Log.h"
#include "core/files/VirtualPaths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace HV50
{

namespace
{

constexpr int kNameAttempts = 16;

// A hidden name beside the target that no other writer picks: the target's name, the process
// and a random part.
std::string TemporaryName(const std::filesystem::path& target, std::mt19937& random)
{
    std::string name = ".";
    name += target.filename().string();
    name += '.';
    name += std::to_string(getpid());
    name += '.';
    name += std::to_string(random() % 1000000u);
    name += ".tmp";
    return (target.parent_path() / name).string();
}

} // namespace

TAtomicFile::~TAtomicFile()
{
    Discard();
}

bool TAtomicFile::Open(const TString& name)
{
    Discard();
    m_failed = false;
    const TFileLocation location = ResolveLocation(name, false);
    if (location.kind != TFileLocation::TKind::Disk || location.path.IsEmpty())
    {
        Log(TString::Printf("TAtomicFile: %s is not a file on disk: not written", name.c_str()));
        m_failed = true;
        return false;
    }
    m_path = location.path.c_str();
    const std::filesystem::path target(m_path);
    std::error_code ignored; // the open below reports a folder that could not be made
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ignored);

    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        m_temporaryPath = TemporaryName(target, random);
        // 0666 as for any new file: the user's umask decides the rest.
        m_descriptor = open(m_temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_descriptor >= 0 || errno != EEXIST)
            break;
    }
    if (m_descriptor < 0)
    {
        const int error = errno;
        m_temporaryPath.clear();
        return Fail("cannot create a temporary file for", error);
    }
    // A replaced file keeps its permissions.
    struct stat old = {};
    if (stat(m_path.c_str(), &old) == 0)
        fchmod(m_descriptor, old.st_mode & 07777);
    return true;
}

bool TAtomicFile::Write(const void* data, std::size_t size)
{
    if (m_failed || m_descriptor < 0)
        return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = write(m_descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Fail("cannot write", written < 0 ? errno : ENOSPC);
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool TAtomicFile::Commit()
{
    if (m_failed || m_descriptor < 0)
    {
        Discard();
        return false;
    }
    if (fsync(m_descriptor) != 0)
        return Fail("cannot flush", errno);
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    if (close(descriptor) != 0)
        return Fail("cannot close", errno);
    if (std::rename(m_temporaryPath.c_str(), m_path.c_str()) != 0)
        return Fail("cannot rename the temporary file onto", errno);
    m_temporaryPath.clear();
    // The new name is on the disk once its folder is; the file is in place either way.
    const std::string folder = std::filesystem::path(m_path).parent_path().string();
    const int folderDescriptor =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0)
    {
        fsync(folderDescriptor);
        close(folderDescriptor);
    }
    return true;
}

void TAtomicFile::Discard()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
    m_descriptor = -1;
    if (!m_temporaryPath.empty())
        unlink(m_temporaryPath.c_str());
    m_temporaryPath.clear();
}

bool TAtomicFile::Fail(const char* step, int error)
{
    if (!m_failed)
        Log(TString::Printf("TAtomicFile: %s %s: %s; the old file is kept", step, m_path.c_str(),
                            std::strerror(error)));
    m_failed = true;
    Discard();
    return false;
}

bool WriteFileAtomically(const TString& name, const void* data, std::size_t size)
{
    TAtomicFile file;
    return file.Open(name) && file.Write(data, size) && file.Commit();
}

} // namespace HV50
