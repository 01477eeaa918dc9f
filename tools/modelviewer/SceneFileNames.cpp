/*
 * Turns command line words and the "models" setting into file names for the viewer, and finds the
 * reason to report for a file that shows nothing. For that the caller takes a LogMark before
 * opening a file, reads LogLinesSince afterwards, and falls back on UnloggedReason when the log
 * gained nothing.
 */
#include "tools/modelviewer/SceneFileNames.h"

#include "core/base/Log.h"
#include "core/files/ProgramPaths.h"
#include "core/files/VirtualPaths.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace HV50
{

namespace
{

TString SystemPath(std::string_view path)
{
    return TString("::") + GetFullPath(TString(std::string(path).c_str()));
}

} // namespace

std::vector<TString> SceneFilesOfArguments(int argc, char** argv)
{
    std::vector<TString> files;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view word = argv[i];
        // The empty test comes first because front() needs a character. A file whose name begins
        // with '-' can still be given as "./-name".
        if (!word.empty() && word.front() != '-' && !word.starts_with("options="))
            files.push_back(SystemPath(word));
    }
    return files;
}

std::vector<TString> SceneFilesOfSetting(const TString& names)
{
    std::vector<TString> files;
    std::stringstream list(names.c_str());
    for (std::string name; std::getline(list, name, ',');)
    {
        // Empty names are skipped, so "a,,b" gives two files. A leading '/' marks a system path;
        // other names stay asset names.
        if (!name.empty())
            files.push_back(name.front() == '/' ? SystemPath(name) : TString(name.c_str()));
    }
    return files;
}

std::uintmax_t LogMark()
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(GetLogPath().c_str(), error);
    return error ? 0 : size;
}

std::string LogLinesSince(std::uintmax_t mark)
{
    std::ifstream log(GetLogPath().c_str(), std::ios::binary);
    // A log that wrapped around since the mark has lost the lines.
    if (!log || LogMark() < mark)
        return std::string();
    log.seekg(static_cast<std::streamoff>(mark));
    std::string lines;
    for (std::string line; std::getline(log, line);)
    {
        // Each line is the time as ctime writes it, ": " and the message.
        const std::size_t time = line.find(": ");
        // The colons inside a clock time such as 21:49:08 have no space after them, so the first
        // ": " ends the time. A line without one is kept whole.
        lines += (lines.empty() ? "" : "; ") + line.substr(time == std::string::npos ? 0 : time + 2);
    }
    return lines;
}

std::string UnloggedReason(const TString& name, bool loaded)
{
    const std::string_view text = name.c_str();
    std::error_code error;
    // A "::" name is looked up on disk without its prefix, an asset name through the engine's
    // FileExists.
    const bool exists =
        text.starts_with("::") ? std::filesystem::exists(text.substr(2), error) : FileExists(name);
    if (!exists)
        return "no such file";
    return loaded ? "it holds no mesh" : "it is not a scene file (.dae or .q3d)";
}

} // namespace HV50
