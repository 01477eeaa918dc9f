#include "platform/ProgramLibraries.h"

#include "core/base/TString.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

namespace HV50
{

namespace
{

using TTestHook = int (*)(char** commandLine);

// The executable's folder with a trailing "/"; empty when it cannot be read.
std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.has_parent_path())
        return std::string();
    return executable.parent_path().string() + "/";
}

// The first of the libraries in the program folder that loads; not open when none does (its
// error tells why the last one failed).
SharedLibrary LoadProgramLibrary(std::initializer_list<const char*> names)
{
    SharedLibrary library;
    const std::string folder = ProgramFolder();
    if (folder.empty())
        return library;
    for (const char* name : names)
    {
        if (library.Open(folder + name))
            break;
    }
    return library;
}

// The library's export, with the library kept loaded; null (and the library unloaded) without it.
void* LoadExport(std::initializer_list<const char*> libraries, const char* symbol)
{
    SharedLibrary library = LoadProgramLibrary(libraries);
    void* address = library.Symbol(symbol);
    if (address)
        library.Keep();
    return address;
}

} // namespace

void LoadTestHook(char** commandLine)
{
    if (auto hook = reinterpret_cast<TTestHook>(LoadExport({"kvHarness.so"}, "TestHook")))
        hook(commandLine);
}

SharedLibrary OpenProgramModule(const char* name)
{
    return LoadProgramLibrary({name});
}

void LoadLocaleLibrary()
{
    if (void* collate = LoadExport({"kvlocale.so", "assets/kvlocale.so"}, "kvCollate"))
        TString::SetCollateFunction(reinterpret_cast<TString::TCollateFunction>(collate));
}

} // namespace HV50
