#include "platform/ProgramLibraries.h"

#include "core/base/TString.h"

#include <dlfcn.h>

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

// The first of the libraries in the program folder that loads.
void* LoadProgramLibrary(std::initializer_list<const char*> names)
{
    const std::string folder = ProgramFolder();
    if (folder.empty())
        return nullptr;
    for (const char* name : names)
    {
        if (void* module = dlopen((folder + name).c_str(), RTLD_NOW | RTLD_LOCAL))
            return module;
    }
    return nullptr;
}

// The library's export, with the library kept loaded; null (and the library unloaded) without it.
void* LoadExport(std::initializer_list<const char*> libraries, const char* symbol)
{
    void* module = LoadProgramLibrary(libraries);
    if (!module)
        return nullptr;
    void* address = dlsym(module, symbol);
    if (!address)
        dlclose(module);
    return address;
}

} // namespace

void LoadTestHook(char** commandLine)
{
    if (auto hook = reinterpret_cast<TTestHook>(LoadExport({"kvHarness.so"}, "TestHook")))
        hook(commandLine);
}

void* OpenProgramModule(const char* name)
{
    return LoadProgramLibrary({name});
}

void LoadLocaleLibrary()
{
    if (void* collate = LoadExport({"kvlocale.so", "assets/kvlocale.so"}, "kvCollate"))
        TString::SetCollateFunction(reinterpret_cast<TString::TCollateFunction>(collate));
}

} // namespace HV50
