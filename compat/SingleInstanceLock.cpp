#include "compat/SingleInstanceLock.h"

#include "compat/CompatLog.h"
#include "compat/SetAside.h"
#include "compat/TerminationSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace HV50
{

namespace
{

// Empty when the folder is a real folder (not a link) of this user's own that no one else may
// enter; else why it is not.
std::string WhyNotPrivate(const std::string& folder)
{
    struct stat info{};
    if (lstat(folder.c_str(), &info) != 0)
        return std::strerror(errno);
    if (S_ISLNK(info.st_mode))
        return "it is a link";
    if (!S_ISDIR(info.st_mode))
        return "it is not a folder";
    if (info.st_uid != geteuid())
        return "it belongs to user " + std::to_string(info.st_uid);
    if ((info.st_mode & 077) != 0)
    {
        char mode[48];
        std::snprintf(mode, sizeof mode, "others may enter it (mode %04o)", info.st_mode & 07777);
        return mode;
    }
    return {};
}

// The value of an environment variable that names an absolute path; empty otherwise.
std::string AbsolutePathFrom(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && value[0] == '/' ? value : "";
}

struct TCandidateFolder
{
    std::string path; // empty: the variable that names it is not set
    bool made;        // by this program when missing, as its parent is (not the runtime folder)
};

// Where the show sockets may live, the first private one winning: the runtime folder (as $XDG_RUNTIME_DIR
// is, the player's own with mode 0700), else a folder of the player's own made in the temporary
// folder, else, when another user took that name first, one made in the player's cache folder,
// where no one else can make anything.
std::vector<TCandidateFolder> CandidateFolders()
{
    const std::string user = "/hv50-" + std::to_string(geteuid());
    std::string temporary = AbsolutePathFrom("TMPDIR");
    if (temporary.empty())
        temporary = "/tmp";
    std::string cache = AbsolutePathFrom("XDG_CACHE_HOME");
    if (cache.empty() && !AbsolutePathFrom("HOME").empty())
        cache = AbsolutePathFrom("HOME") + "/.cache";
    std::vector<TCandidateFolder> folders{{AbsolutePathFrom("XDG_RUNTIME_DIR"), false}, {temporary + user, true}};
    if (!cache.empty())
        folders.push_back({cache + user, true});
    return folders;
}

// The private folder for the show sockets, made when missing; empty when there is none. Each folder passed over adds a line saying why.
std::string FindPrivateFolder(std::vector<std::string>& passedOver)
{
    for (const TCandidateFolder& candidate : CandidateFolders())
    {
        if (candidate.path.empty())
        {
            passedOver.push_back("XDG_RUNTIME_DIR does not name a folder");
            continue;
        }
        if (candidate.made)
        {
            mkdir(candidate.path.substr(0, candidate.path.rfind('/')).c_str(), 0700);
            mkdir(candidate.path.c_str(), 0700);
        }
        const std::string why = WhyNotPrivate(candidate.path);
        if (why.empty())
            return candidate.path;
        passedOver.push_back(candidate.path + " is passed over: " + why);
    }
    return {};
}

// The socket's path in the private folder: named after the lock file, short enough for any
// folder of a sane length. False, with the reason, when it does not fit.
bool ShowSocketAddress(const std::string& folder, const std::string& lockPath, sockaddr_un& address,
                       std::string& path, std::string& reason)
{
    char key[17];
    std::snprintf(key, sizeof key, "%016zx", std::hash<std::string>{}(lockPath));
    path = folder + "/" + key + ".show";
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
    {
        reason = path + " is too long for a socket";
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Waits for the events on the socket until the deadline; false when they did not come.
bool WaitFor(int socket, short events, std::chrono::steady_clock::time_point deadline)
{
    pollfd entry{socket, events, 0};
    return poll(&entry, 1, MillisecondsLeft(deadline)) == 1 && (entry.revents & events) != 0;
}

constexpr int kLockAttempts = 8;
constexpr int kShowBacklog = 4;

// Whether the open file is still the one the path names (it has not been removed or replaced).
bool IsStillAtPath(int file, const std::string& path)
{
    struct stat opened = {};
    struct stat named = {};
    return fstat(file, &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

bool IsFullFilePath(const std::string& path)
{
    return !path.empty() && path.front() == '/' && path.back() != '/';
}

} // namespace

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_listener >= 0)
    {
        ForgetRemovalAtForcedEnd(m_socketPath);
        unlink(m_socketPath.c_str());
        close(m_listener);
    }
    if (m_lock.IsHeld())
    {
        // Removed while still locked: a copy that opened it meanwhile finds it gone and tries again.
        ForgetRemovalAtForcedEnd(m_path);
        unlink(m_path.c_str());
        m_lock.Release();
    }
}

std::string SingleInstanceLock::PrivateFolder()
{
    std::vector<std::string> passedOver;
    return FindPrivateFolder(passedOver);
}

SingleInstanceLock::Result SingleInstanceLock::Acquire(const std::string& path)
{
    if (m_lock.IsHeld())
        return Result::Acquired;
    if (!IsFullFilePath(path))
    {
        CompatLog("SingleInstanceLock: \"%s\" is not the full path of a file", path.c_str());
        return Result::Failed;
    }
    FileLock lock;
    for (int attempt = 0; attempt < kLockAttempts && !lock.IsHeld(); ++attempt)
    {
        switch (lock.Acquire(path, 0, 0600))
        {
        case FileLock::Result::Acquired:
            break;
        case FileLock::Result::Held:
            return Result::HeldElsewhere;
        case FileLock::Result::NotAFile:
            CompatLog("SingleInstanceLock: %s is not a plain file", path.c_str());
            return Result::Failed;
        case FileLock::Result::HardLinked:
            // Another file's second name (as a copied folder may hold): the name is set aside,
            // the file keeps its other names, and the lock file is made anew.
            if (const std::string aside = SetFileAside(path, path + ".bad"); !aside.empty())
            {
                CompatLog("SingleInstanceLock: %s has other names too: kept as %s", path.c_str(),
                          aside.c_str());
                continue;
            }
            CompatLog("SingleInstanceLock: %s has other names too and cannot be set aside: %s", path.c_str(),
                      std::strerror(errno));
            return Result::Failed;
        case FileLock::Result::Failed:
            CompatLog("SingleInstanceLock: cannot lock %s: %s", path.c_str(), std::strerror(lock.GetError()));
            return Result::Failed;
        }
        if (!IsStillAtPath(lock.GetDescriptor(), path))
            lock.Release(); // its holder removed it on the way out: take the new one
    }
    if (!lock.IsHeld())
    {
        CompatLog("SingleInstanceLock: %s keeps changing", path.c_str());
        return Result::Failed;
    }
    m_path = path;
    m_lock = std::move(lock);
    RemoveAtForcedEnd(m_path);

    ListenForShowRequests(path);
    return Result::Acquired;
}

std::string SingleInstanceLock::ShowSocketPath(const std::string& path)
{
    const std::string folder = PrivateFolder();
    sockaddr_un address;
    std::string socketPath;
    std::string reason;
    return !folder.empty() && ShowSocketAddress(folder, path, address, socketPath, reason) ? socketPath
                                                                                          : std::string();
}

void SingleInstanceLock::ListenForShowRequests(const std::string& lockPath)
{
    // Without the socket the lock still works; only the raise request is lost.
    std::vector<std::string> passedOver;
    const std::string folder = FindPrivateFolder(passedOver);
    for (const std::string& line : passedOver)
        CompatLog("SingleInstanceLock: %s", line.c_str());
    if (folder.empty())
    {
        CompatLog("SingleInstanceLock: no show requests: no folder of this user's own for the socket");
        return;
    }
    if (!passedOver.empty())
        CompatLog("SingleInstanceLock: the show socket lives in %s", folder.c_str());
    sockaddr_un address;
    std::string path;
    std::string reason;
    if (!ShowSocketAddress(folder, lockPath, address, path, reason))
    {
        CompatLog("SingleInstanceLock: no show requests: %s", reason.c_str());
        return;
    }
    // Whatever holds the name now was left there by a copy that has ended, or put there by
    // another program: the lock says no other copy runs, so it goes.
    if (unlink(path.c_str()) == 0)
        CompatLog(
            "SingleInstanceLock: %s was left by a copy that ended, or taken by another program; replaced",
            path.c_str());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, kShowBacklog) != 0)
    {
        CompatLog("SingleInstanceLock: no show requests on %s: %s", path.c_str(), std::strerror(errno));
        if (listener >= 0)
            close(listener);
        return;
    }
    m_listener = listener;
    m_socketPath = path;
    RemoveAtForcedEnd(m_socketPath);
}

SingleInstanceLock::ShowAnswer SingleInstanceLock::AskHolderToShow(const std::string& lockPath,
                                                                   int waitMilliseconds)
{
    if (!IsFullFilePath(lockPath))
        return ShowAnswer::NoHolder;
    const std::string folder = PrivateFolder();
    sockaddr_un address;
    std::string path;
    std::string reason;
    if (folder.empty() || !ShowSocketAddress(folder, lockPath, address, path, reason))
        return ShowAnswer::NoHolder;
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (client < 0)
        return ShowAnswer::NoHolder;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, waitMilliseconds));
    bool connected = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // A full queue (EAGAIN) means the holder takes no requests now, as when it is stopped or busy;
    // any other refusal, that nobody listens (a name left by a copy that has ended).
    const int error = connected ? 0 : errno;
    if (error == EINPROGRESS)
        connected = WaitFor(client, POLLOUT, deadline);
    ShowAnswer answer =
        connected || error == EAGAIN || error == EINPROGRESS ? ShowAnswer::NoAnswer : ShowAnswer::NoHolder;
    char shown = 0;
    if (connected && WaitFor(client, POLLIN, deadline) && read(client, &shown, 1) == 1)
        answer = shown == '1' ? ShowAnswer::Shown : ShowAnswer::NotShown;
    close(client);
    return answer;
}

bool SingleInstanceLock::AnswerShowRequests(const std::function<bool()>& show)
{
    if (m_listener < 0)
        return false;
    std::vector<int> askers;
    for (;;)
    {
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0)
            break;
        askers.push_back(connection);
    }
    if (askers.empty())
        return false;
    const char answer = show() ? '1' : '0';
    for (const int asker : askers)
    {
        // An asker that gave up waiting has closed its end: the answer is dropped, not signalled.
        if (send(asker, &answer, 1, MSG_NOSIGNAL) != 1)
            CompatLog("SingleInstanceLock: an answer to a show request was lost: %s", std::strerror(errno));
        close(asker);
    }
    return true;
}

} // namespace HV50
