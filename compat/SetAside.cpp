#include "compat/SetAside.h"

#include "compat/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace HV50
{

namespace
{

constexpr int kMaxAsideNumber = 999;

// Fails with EEXIST when the new name is taken. File systems without RENAME_NOREPLACE get a hard
// link of the name itself (a link is not followed), which never replaces either, and the old
// name's removal.
bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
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
