#include "compat/SystemRandom.h"

#include <cerrno>
#include <sys/random.h>

namespace HV50
{

bool FillSystemRandom(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    // getrandom may return fewer bytes than asked for large requests or when a signal arrives.
    while (size > 0)
    {
        const ssize_t got = getrandom(out, size, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace HV50
