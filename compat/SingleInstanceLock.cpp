#include "compat/SingleInstanceLock.h"

#include "compat/CompatLog.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace HV50
{

namespace
{

// The socket lives in the abstract namespace (no file to clean up), named after the lock file.
socklen_t SocketAddress(const std::string& name, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string key = SingleInstanceLock::RuntimeFolder() + "/" + name + ".show";
    const std::size_t length = std::min(key.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, key.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

constexpr int kLockAttempts = 8;

// Whether the open file is still the one the path names (it has not been removed or replaced).
bool IsStillAtPath(int file, const std::string& path)
{
    struct stat opened = {};
    struct stat named = {};
    return fstat(file, &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

SingleInstanceLock::~SingleInstanceLock()
{
    if (m_listener >= 0)
        close(m_listener);
    if (m_lockFile >= 0)
    {
        // Removed while still locked: a copy that opened it meanwhile finds it gone and tries again.
        unlink(m_path.c_str());
        close(m_lockFile); // releases the lock
    }
}

std::string SingleInstanceLock::RuntimeFolder()
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    struct stat info{};
    if (folder && folder[0] == '/' && stat(folder, &info) == 0 && S_ISDIR(info.st_mode))
        return folder;
    return "/tmp";
}

SingleInstanceLock::Result SingleInstanceLock::Acquire(const std::string& name)
{
    if (m_lockFile >= 0)
        return Result::Acquired;
    if (!IsPlainFileName(name))
    {
        CompatLog("SingleInstanceLock: \"%s\" is not a plain file name", name.c_str());
        return Result::Failed;
    }
    const std::string path = RuntimeFolder() + "/" + name;
    int file = -1;
    for (int attempt = 0; attempt < kLockAttempts && file < 0; ++attempt)
    {
        file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (file < 0)
        {
            CompatLog("SingleInstanceLock: cannot open %s: %s", path.c_str(), std::strerror(errno));
            return Result::Failed;
        }
        if (flock(file, LOCK_EX | LOCK_NB) != 0)
        {
            const int error = errno;
            close(file);
            if (error == EWOULDBLOCK)
                return Result::HeldElsewhere;
            CompatLog("SingleInstanceLock: cannot lock %s: %s", path.c_str(), std::strerror(error));
            return Result::Failed;
        }
        if (!IsStillAtPath(file, path))
        {
            close(file); // its holder removed it on the way out: take the new one
            file = -1;
        }
    }
    if (file < 0)
    {
        CompatLog("SingleInstanceLock: %s keeps changing", path.c_str());
        return Result::Failed;
    }
    m_path = path;
    m_lockFile = file;

    // Without the socket the lock still works; only the raise request is lost.
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    const socklen_t length = SocketAddress(name, address);
    if (listener >= 0 && bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0
        && listen(listener, 4) == 0)
    {
        m_listener = listener;
    }
    else
    {
        CompatLog("SingleInstanceLock: no show requests for %s: %s", path.c_str(), std::strerror(errno));
        if (listener >= 0)
            close(listener);
    }
    return Result::Acquired;
}

SingleInstanceLock::ShowAnswer SingleInstanceLock::AskHolderToShow(const std::string& name, int waitMilliseconds)
{
    if (!IsPlainFileName(name))
        return ShowAnswer::NoHolder;
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0)
        return ShowAnswer::NoHolder;
    sockaddr_un address;
    const socklen_t length = SocketAddress(name, address);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), length) != 0)
    {
        close(client);
        return ShowAnswer::NoHolder;
    }
    ShowAnswer answer = ShowAnswer::NoAnswer;
    pollfd reply{client, POLLIN, 0};
    char shown = 0;
    if (poll(&reply, 1, std::max(0, waitMilliseconds)) == 1 && read(client, &shown, 1) == 1)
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
