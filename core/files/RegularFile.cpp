#include "core/files/RegularFile.h"

#include "core/base/Log.h"
#include "core/base/TString.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HV50
{

namespace
{

constexpr mode_t kNewFileMode = 0666; // less the umask, as fopen makes files

bool RefuseUnlessRegular(const char* path, const struct stat& status)
{
    if (S_ISREG(status.st_mode))
        return false;
    Log(TString::Printf("Cannot open %s: not a regular file", path));
    errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    return true;
}

} // namespace

int OpenRegularFile(const char* path, int flags)
{
    // A FIFO would block the open until a writer comes, and opening a device can act on it: look
    // first, open without waiting, then look at what was opened.
    struct stat status = {};
    if (stat(path, &status) == 0 && RefuseUnlessRegular(path, status))
        return -1;
    const int descriptor = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kNewFileMode);
    if (descriptor < 0)
        return -1;
    if (fstat(descriptor, &status) != 0 || RefuseUnlessRegular(path, status))
    {
        const int reason = errno;
        close(descriptor);
        errno = reason;
        return -1;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

} // namespace HV50
