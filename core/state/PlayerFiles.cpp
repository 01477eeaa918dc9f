#include "core/state/PlayerFiles.h"

#include "core/base/Log.h"
#include "core/base/TCrypt.h"
#include "core/files/VirtualPaths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace HV50
{

namespace
{

constexpr int kMaxAsideNumber = 999;
constexpr const char* kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryLetters = 6; // mkostemp's XXXXXX

std::atomic<int> g_lockWaitCapMs{INT_MAX};

bool WriteAll(int descriptor, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size())
    {
        const ssize_t result = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        written += static_cast<std::size_t>(result);
    }
    return true;
}

// Makes the rename itself durable.
void SyncFolder(const std::string& path)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// Fails with EEXIST when the new name is taken. File systems without RENAME_NOREPLACE get a link,
// which never replaces either, and the old name's removal.
bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

std::string RunCipher(TCrypt& cipher, const std::string& input, bool encipher)
{
    if (input.size() > INT32_MAX / 2)
        return std::string();
    const auto length = static_cast<std::int32_t>(input.size());
    auto call = [&](void* output, std::int32_t capacity)
    {
        return encipher ? cipher.Encrypt(input.data(), length, output, capacity, false)
                        : cipher.Decrypt(input.data(), length, output, capacity, false);
    };
    const std::int32_t needed = call(nullptr, 0);
    if (needed <= 0)
        return std::string();
    std::string output(static_cast<std::size_t>(needed), '\0');
    if (call(output.data(), needed) != 0)
        return std::string();
    output.resize(static_cast<std::size_t>(cipher.GetOutputLength()));
    return output;
}

} // namespace

std::string PlayerFilePath(const TString& name)
{
    const TString path = ResolvePath(name, false);
    if (path.IsEmpty())
    {
        Log(TString::Printf("Player file %s has no place: the data folder is not set", name.c_str()));
        return std::string();
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path.c_str()).parent_path(), error);
    return path.c_str();
}

std::string ReadUpTo(int descriptor, std::size_t count)
{
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count)
    {
        const ssize_t result = ::read(descriptor, bytes.data() + done, count - done);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            break;
        done += static_cast<std::size_t>(result);
    }
    bytes.resize(done);
    return bytes;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status
    {
    };
    std::optional<std::string> content;
    if (::fstat(descriptor, &status) == 0 && status.st_size >= 0)
    {
        if (static_cast<std::size_t>(status.st_size) > maxBytes)
        {
            Log(TString::Printf("%s is larger than %zu bytes: not read", path.c_str(), maxBytes));
        }
        else
        {
            content = ReadUpTo(descriptor, static_cast<std::size_t>(status.st_size));
        }
    }
    ::close(descriptor);
    return content;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    std::string temporary = path + kTemporarySuffix + std::string(kTemporaryLetters, 'X');
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
    {
        Log(TString::Printf("Cannot write %s: %s", temporary.c_str(), std::strerror(errno)));
        return false;
    }
    const bool written = ::fchmod(descriptor, 0644) == 0 && WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    const int savedError = errno;
    ::close(descriptor);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        Log(TString::Printf("Cannot write %s: %s", path.c_str(),
                            std::strerror(written ? errno : savedError)));
        std::remove(temporary.c_str());
        return false;
    }
    SyncFolder(path);
    return true;
}

TPlayerFileLock::TPlayerFileLock(const std::string& path, int waitMs)
{
    const std::string name = path + ".lock";
    const int descriptor = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
    {
        Log(TString::Printf("Cannot lock %s: %s", path.c_str(), std::strerror(errno)));
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::min(waitMs, g_lockWaitCapMs.load()));
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
        {
            Log(TString::Printf("Cannot lock %s: %s", path.c_str(),
                                errno == EWOULDBLOCK ? "another program holds it" : std::strerror(errno)));
            ::close(descriptor);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_descriptor = descriptor;
}

TPlayerFileLock::~TPlayerFileLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

int TPlayerFileLock::SetWaitCap(int maxWaitMs)
{
    return g_lockWaitCapMs.exchange(maxWaitMs);
}

std::string SetAsideDamagedFile(const std::string& path)
{
    for (int number = 0; number <= kMaxAsideNumber; ++number)
    {
        const std::string aside = path + ".bad" + (number == 0 ? std::string() : std::to_string(number));
        if (RenameWithoutReplacing(path, aside))
        {
            SyncFolder(path);
            return aside;
        }
        if (errno != EEXIST)
            break;
    }
    Log(TString::Printf("Cannot set the damaged file %s aside: %s", path.c_str(), std::strerror(errno)));
    return std::string();
}

void RemoveLeftoverTemporaryFiles(const std::string& path)
{
    const std::filesystem::path file(path);
    const std::string prefix = file.filename().string() + kTemporarySuffix;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error))
    {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + kTemporaryLetters || name.compare(0, prefix.size(), prefix) != 0 ||
            !entry.is_regular_file(error))
            continue;
        if (std::filesystem::remove(entry.path(), error))
            Log(TString::Printf("Removed %s, left by a save that did not end", entry.path().c_str()));
    }
}

std::string EncipherBytes(TCrypt& cipher, const std::string& plain)
{
    return RunCipher(cipher, plain, true);
}

std::string DecipherBytes(TCrypt& cipher, const std::string& enciphered)
{
    return RunCipher(cipher, enciphered, false);
}

} // namespace HV50
