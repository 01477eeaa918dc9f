/*
 * Checks an address's scheme, then hands the program and the address to a replaceable spawner, by
 * default one that starts a child process and does not wait for it. The spawner is shared between
 * threads, so it is read and replaced under a mutex.
 */
#include "compat/UrlOpener.h"

#include "compat/CompatLog.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <mutex>
#include <strings.h>
#include <thread>

extern char** environ;

namespace HV50
{

namespace
{

bool SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    // These pointers borrow the strings of argv, which must stay unchanged until the spawn call
    // returns.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int error = posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (error != 0)
    {
        CompatLog("UrlOpener: cannot start %s: %s", args[0], std::strerror(error));
        return false;
    }
    // The opener returns quickly; reap it without holding up the caller.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

std::mutex g_spawnerMutex;
UrlOpener::Spawner g_spawner = &SpawnDetached;

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    return text.size() > length && strncasecmp(text.c_str(), prefix, length) == 0;
}

} // namespace

bool UrlOpener::IsWebAddress(const std::string& address)
{
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

bool UrlOpener::OpenUrl(const std::string& address, const std::string& program)
{
    if (!IsWebAddress(address))
    {
        CompatLog("UrlOpener::OpenUrl: refused to open \"%s\": not an http or https address", address.c_str());
        return false;
    }
    Spawner spawner;
    {
        // Copied under the lock but called outside it, so a spawner may itself call SetSpawner
        // without deadlock.
        std::lock_guard lock(g_spawnerMutex);
        spawner = g_spawner;
    }
    return spawner({program, address});
}

void UrlOpener::SetSpawner(Spawner spawner)
{
    std::lock_guard lock(g_spawnerMutex);
    g_spawner = spawner ? std::move(spawner) : Spawner(&SpawnDetached);
}

} // namespace HV50
