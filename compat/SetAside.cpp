#include "compat/SetAside.h"

#include "compat/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HV50
{

namespace
{

constexpr int kMaxAsideNumber = 999;

// Fails with EEXIST when the new name is taken. File systems without RENAME_NOREPLACE get a hard
// link of the name itself (a link is not followed), which never replaces either, and the old
// name's removal. What cannot be linked (a folder, or any file where the file system has no hard
// links) is renamed once the new name is seen free: a file another program gives that name in
// the moment between would be replaced, which only two programs setting aside at once can do.
bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0)
    {
        ::unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return false;
    struct stat taken
    {
    };
    if (::lstat(to.c_str(), &taken) == 0)
    {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && ::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

std::string SetFileAside(const std::string& path, const std::string& aside)
{
    for (int number = 0; number <= kMaxAsideNumber; ++number)
    {
        const std::string name = aside + (number == 0 ? std::string() : std::to_string(number));
        if (RenameWithoutReplacing(path, name))
        {
            SyncFolder(path);
            return name;
        }
        if (errno != EEXIST)
            return std::string();
    }
    return std::string();
}

} // namespace HV50
