/*
 * Finds, reads, locks, sets aside and enciphers the files of player records. A writer gets a path
 * from PlayerFilePath, holds a TPlayerFileLock while it reads, changes and replaces the file, and
 * may leave a short note in the lock file for later holders. The lock lives in a neighbour file,
 * so replacing the record file does not disturb it. Most failures come back as an empty value or
 * an unheld lock instead of an exception, so callers must test the result before going on.
 */
#include "core/state/PlayerFiles.h"

#include "compat/SetAside.h"

#include "core/base/Log.h"
#include "core/base/TCrypt.h"
#include "core/files/VirtualPaths.h"
#include "core/state/PlayerFileWait.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace HV50
{

namespace
{

constexpr const char* kLockSuffix = ".lock";
// Limits both writing and reading: ReadPlayerFileNote would refuse a longer note, so WriteNote
// does not store one.
constexpr std::size_t kMaxNoteBytes = 4096;

// Why what has a lock file's name cannot be one.
const char* NoLockFileBecause(FileLock::Result result)
{
    return result == FileLock::Result::HardLinked ? "has other names too" : "is not a plain file";
}

// Calls the cipher twice: first without a buffer to learn the size, then with a buffer of that
// size. Every failure gives an empty string, so callers cannot tell one failure from another.
std::string RunCipher(TCrypt& cipher, const std::string& input, bool encipher)
{
    // Keeps the length within 32 bits and leaves room for the output to grow by padding.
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
    // The size asked for is a capacity. Deciphering can yield fewer bytes once the padding is
    // gone, so the string is cut to the length the cipher reports.
    output.resize(static_cast<std::size_t>(cipher.GetOutputLength()));
    return output;
}

} // namespace

std::string PlayerFilePath(const TString& name, bool makeFolder)
{
    const TString path = ResolvePath(name, false);
    if (path.IsEmpty())
    {
        Log(TString::Printf("Player file %s has no place: the data folder is not set", name.c_str()));
        return std::string();
    }
    std::error_code error;
    // A folder that cannot be made is not reported here: the error code keeps the call from
    // throwing, and the path is returned all the same.
    if (makeFolder)
        std::filesystem::create_directories(std::filesystem::path(path.c_str()).parent_path(), error);
    return path.c_str();
}

std::string ReadUpTo(int descriptor, std::size_t count)
{
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count)
    {
        // A single read may deliver less than asked, so each round continues behind the bytes
        // already stored.
        const ssize_t result = ::read(descriptor, bytes.data() + done, count - done);
        if (result < 0 && errno == EINTR)
            continue;
        // The end of the file, or an error other than an interruption, ends the loop with the
        // bytes gathered so far.
        if (result <= 0)
            break;
        done += static_cast<std::size_t>(result);
    }
    bytes.resize(done);
    return bytes;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes)
{
    // A pipe or a device in the file's place is neither waited for nor read.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status
    {
    };
    std::optional<std::string> content;
    // The open descriptor is examined, not the path, so the file checked is the one read even if
    // the path is replaced meanwhile.
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
    {
        if (static_cast<std::size_t>(status.st_size) > maxBytes)
        {
            Log(TString::Printf("%s is larger than %zu bytes: not read", path.c_str(), maxBytes));
        }
        else
        {
            // An empty file gives an empty string, which differs from nullopt. The size is taken
            // once, so bytes appended after the check are left out.
            content = ReadUpTo(descriptor, static_cast<std::size_t>(status.st_size));
        }
    }
    ::close(descriptor);
    return content;
}

TPlayerFileLock::TPlayerFileLock(const std::string& path, int limitMs) : m_lockPath(path + kLockSuffix)
{
    // The wait can come out shorter than limitMs, as during a shutdown; the messages below compare
    // the two to tell which limit applied.
    const int waitMs = PlayerFileWaitMs(limitMs);
    FileLock::Result result = m_lock.Acquire(m_lockPath, waitMs, 0644, &PlayerFileWaitGivesWay);
    // A pipe, a folder or a link in the lock file's place would keep every later save out, and a
    // second name of another file (a player file, say) would take its note: it is set aside as a
    // damaged player file is, and a lock file made afresh.
    if (result == FileLock::Result::NotAFile || result == FileLock::Result::HardLinked)
    {
        const std::string aside = SetAsideDamagedFile(m_lockPath);
        if (!aside.empty())
        {
            Log(TString::Printf("%s %s: kept as %s", m_lockPath.c_str(), NoLockFileBecause(result),
                                aside.c_str()));
            // One retry only. Its result replaces the first, so the switch reports how the second
            // attempt ended; if nothing could be set aside, the first result stands.
            result = m_lock.Acquire(m_lockPath, waitMs, 0644, &PlayerFileWaitGivesWay);
        }
    }
    switch (result)
    {
    case FileLock::Result::Acquired:
        return;
    case FileLock::Result::Held:
        // The termination request is tested first because it can end a wait of any length. After
        // that, a limitMs of 5000 with a waitMs of 800 blames the shutdown, while equal values
        // blame the other holder alone.
        if (PlayerFileWaitGivesWay())
            Log(TString::Printf("Cannot lock %s now: the wait gives way to the termination request", path.c_str()));
        else if (waitMs < limitMs)
            Log(TString::Printf("Cannot lock %s: another program held it for the %d ms of the shutdown this save"
                                " could wait",
                                path.c_str(), waitMs));
        else
            Log(TString::Printf("Cannot lock %s: another program holds it", path.c_str()));
        return;
    case FileLock::Result::NotAFile:
    case FileLock::Result::HardLinked:
        Log(TString::Printf("Cannot lock %s: %s %s", path.c_str(), m_lockPath.c_str(),
                            NoLockFileBecause(result)));
        return;
    case FileLock::Result::Failed:
        break;
    }
    Log(TString::Printf("Cannot lock %s: %s", path.c_str(), std::strerror(m_lock.GetError())));
}

bool TPlayerFileLock::WriteNote(const std::string& note)
{
    const int descriptor = m_lock.GetDescriptor();
    if (descriptor < 0 || note.size() > kMaxNoteBytes)
        return false;
    // The note is written in place, because a new file under this name would not carry the lock.
    // Truncating drops the old tail: "xyz" over "abcdef" reads "xyzdef" until the file is cut to 3
    // bytes.
    if (::pwrite(descriptor, note.data(), note.size(), 0) == static_cast<ssize_t>(note.size()) &&
        ::ftruncate(descriptor, static_cast<off_t>(note.size())) == 0)
        return true;
    Log(TString::Printf("Cannot write %s: %s", m_lockPath.c_str(), std::strerror(errno)));
    return false;
}

// Takes no lock, so it can tell who holds the file while another program has it. A missing,
// oversized or non-regular lock file also reads as an empty note.
std::string ReadPlayerFileNote(const std::string& path)
{
    return ReadWholeFile(path + kLockSuffix, kMaxNoteBytes).value_or(std::string());
}

std::string SetAsideDamagedFile(const std::string& path)
{
    const std::string aside = SetFileAside(path, path + ".bad");
    // errno still has to be the one SetFileAside left, so no other call may come between.
    if (aside.empty())
        Log(TString::Printf("Cannot set the damaged file %s aside: %s", path.c_str(), std::strerror(errno)));
    return aside;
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
