/*
 * Finds the program's own folder, makes it the current folder and publishes the paths as settings.
 * It also offers the build's version and a path normaliser. GetFullPath depends on the current
 * folder, so a relative path gives a different result before and after SetupProgramPaths.
 */
#include "core/files/ProgramPaths.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#ifndef HV50_VERSION
#error "HV50_VERSION must be defined by the build"
#endif

namespace HV50
{

namespace
{

std::string ExecutablePath()
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string CurrentFolder()
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

} // namespace

bool SetupProgramPaths()
{
    const std::string executable = ExecutablePath();
    if (executable.empty())
    {
        Log("SetupProgramPaths: cannot read the program's path from /proc/self/exe");
        return false;
    }
    // Cuts after the last slash and keeps it: "/opt/game/run" gives "/opt/game/".
    const std::string programFolder = executable.substr(0, executable.rfind('/') + 1);
    SetSetting("exepath", executable.c_str());
    SetSetting("programdir", programFolder.c_str());
    // Must be read before chdir, which would otherwise make it equal to the program folder.
    const std::string startupFolder = CurrentFolder();
    if (chdir(programFolder.c_str()) != 0)
        Log(TString("SetupProgramPaths: cannot enter the program folder %s") % programFolder.c_str());
    SetSetting("startupdir", startupFolder.c_str());
    return true;
}

TString GetProgramVersion()
{
    int parts[4] = {0, 0, 0, 0};
    std::sscanf(HV50_VERSION, "%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]);
    return TString::Printf("%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]);
}

TString GetFullPath(const TString& path)
{
    if (path.IsEmpty())
        return TString();
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path.c_str(), error);
    if (error)
        return TString();
    // Works on the text alone: "/a/b/../c" becomes "/a/c" even when b is a link to another folder.
    return TString(full.lexically_normal().string().c_str());
}

} // namespace HV50
