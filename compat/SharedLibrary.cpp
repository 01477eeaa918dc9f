/*
 * Wraps a dlopen handle with a single owner, closed on destruction, reopening or move assignment;
 * a free function separately pins what the process has already loaded.
 */
#include "compat/SharedLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <utility>

namespace HV50
{

SharedLibrary::~SharedLibrary()
{
    Close();
}

// The source is left with a null handle, so its destructor does not close the library a second
// time.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_module(std::exchange(other.m_module, nullptr)), m_error(std::move(other.m_error))
{
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept
{
    if (this != &other)
    {
        Close();
        m_module = std::exchange(other.m_module, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool SharedLibrary::Open(const std::string& path)
{
    // Closed before the attempt, so a failed load leaves nothing held and addresses taken from the
    // old library must not be used.
    Close();
    m_module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_module)
    {
        m_error.clear();
        return true;
    }
    const char* reason = dlerror();
    // Copied at once, since a later dl call may overwrite dlerror's text.
    m_error = reason ? reason : path + ": cannot be loaded";
    return false;
}

void* SharedLibrary::Symbol(const char* name) const
{
    return m_module ? dlsym(m_module, name) : nullptr;
}

void SharedLibrary::Close()
{
    if (m_module)
        dlclose(std::exchange(m_module, nullptr));
}

void KeepLoadedLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            // Taking the library again with RTLD_NODELETE marks it as never to be unloaded; the
            // reference itself is not needed.
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero continues the walk; any other value would end it at this library.
            return 0;
        },
        nullptr);
}

} // namespace HV50
