#include "compat/LoadedLibraries.h"

#include <dlfcn.h>
#include <link.h>

namespace HV50
{

void KeepLoadedLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // Taking the library again with RTLD_NODELETE marks it as never to be unloaded; the
            // reference itself is not needed.
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace HV50
