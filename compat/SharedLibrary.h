#pragma once

#include <string>

namespace HV50
{

// A shared library loaded at run time: plug-ins, optional modules beside the program, and
// libraries opened on first use. Its symbols stay its own (they resolve no other library's
// references) and are bound when it loads, so that a library missing one fails to load rather
// than at a later call. Unloaded when the object goes, unless kept.
class SharedLibrary
{
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library at the path; a bare file name is looked for on the library search path.
    // False when it does not load, with the reason in Error(). A library held before is unloaded.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_module != nullptr; }
    // Why the last Open failed; empty after one that succeeded.
    const std::string& Error() const { return m_error; }

    // The address of the library's export of that name; null when it has none.
    void* Symbol(const char* name) const;
    // The export of that name as a function pointer; false (and null) when the library has none.
    template <typename Function> bool Bind(const char* name, Function& function) const
    {
        function = reinterpret_cast<Function>(Symbol(name));
        return function != nullptr;
    }

    // Leaves the library loaded for the rest of the process: its code may still run on other
    // threads, or its exports are kept in use after this object goes.
    void Keep() { m_module = nullptr; }

private:
    void Close();

    void* m_module = nullptr;
    std::string m_error;
};

// Keeps every shared library loaded now for the life of the process. SDL and Mesa load the GL
// driver libraries on demand and unload them when video shuts down, leaving the driver's own
// allocations behind unreachable; kept, they stay reachable (leak checks stay quiet) and a later
// start of video (one per test) does not load them again.
void KeepLoadedLibraries();

} // namespace HV50
