/*
 * Works out the per-user folders from environment variables and settings, and creates the player,
 * shared and state folders on the way. A root is looked up first, then the names to append are
 * checked, and only then is anything created; an empty string means that no folder could be found.
 * SetWorkingDirectories ties this together at start-up: it picks the folders, applies the
 * working-folder switch and publishes the results as settings. It reads "programdir", so that
 * setting must exist before the call.
 */
#include "core/files/DataFolders.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/ProgramPaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace HV50
{

namespace
{

constexpr char kDefaultPublisher[] = "Korvane";
constexpr char kSharedFolderName[] = "common";

std::string Environment(const char* name)
{
    // getenv gives null for an unset variable. Unset and empty come out the same, so callers need
    // just one empty() test.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder()
{
    return Environment("HOME");
}

// $XDG_DATA_HOME when it is an absolute path (relative values are to be ignored), else
// ~/.local/share.
std::string DataRoot()
{
    std::string root = Environment("XDG_DATA_HOME");
    if (!root.empty() && root.front() == '/')
        return root;
    std::string home = HomeFolder();
    // Without a home folder the root stays empty; appending to it would give a path at the top of
    // the file system.
    return home.empty() ? std::string() : home + "/.local/share";
}

// $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
std::string StateRoot()
{
    std::string root = Environment("XDG_STATE_HOME");
    if (!root.empty() && root.front() == '/')
        return root;
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/state";
}

bool IsDirectory(const std::string& path)
{
    struct stat info;
    // stat follows links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates every missing folder along an absolute path. Failures are left to the caller's
// next step: an existing folder is fine, a missing one shows when it is used.
void CreateFolders(const std::string& path)
{
    // Starts at 1 to pass over the leading "/". For "/a/b" the steps are "/a" and then "/a/b", the
    // last one with slash at npos.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        std::string step = path.substr(0, slash);
        if (!IsDirectory(step))
            mkdir(step.c_str(), 0755);
        // Must leave before the loop advances: npos + 1 wraps to 0 and the walk would start again.
        if (slash == std::string::npos)
            break;
    }
}

// A name that names exactly one folder inside its parent.
bool IsPlainFolderName(const std::string& name)
{
    // "." would name the parent itself, ".." the folder above it, and a "/" would add levels.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string WithoutTrailingSlash(std::string path)
{
    // The size test keeps the root folder "/" from becoming an empty path.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The value of XDG_DESKTOP_DIR in user-dirs.dirs, with "$HOME" expanded; empty when not set.
std::string DesktopFromUserDirs(const std::string& home)
{
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/')
        config = home + "/.config";
    std::ifstream file(config + "/user-dirs.dirs");
    const std::string key = "XDG_DESKTOP_DIR=";
    // The first line that starts with the key decides, even when its value turns out to be
    // unusable.
    for (std::string line; std::getline(file, line);)
    {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home "/home/me", "$HOME/Desk" becomes "/home/me/Desk".
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // A relative value counts as not set, which sends GetDesktopFolder to its default.
        return value.empty() || value.front() != '/' ? std::string() : value;
    }
    return std::string();
}

// The folder named by "-wd=": quoted, up to the closing quote; otherwise up to the first blank.
std::string WorkingFolderSwitch(const std::string& commandLine)
{
    std::size_t start = commandLine.find("-wd=");
    if (start == std::string::npos)
        return std::string();
    std::string rest = commandLine.substr(start + 4);
    // For "-wd=\"a b\" -x" the closing quote is at 4 in rest, so 3 characters are taken: a b.
    // Without a closing quote the length is still huge and substr takes all that remains.
    if (!rest.empty() && rest.front() == '"')
        return rest.substr(1, rest.find('"', 1) - 1);
    return rest.substr(0, rest.find(' '));
}

} // namespace

TString GetPublisherDataFolder(bool common, const TString& gameName)
{
    const std::string root = DataRoot();
    const std::string publisher = GetSetting("publisher", kDefaultPublisher).c_str();
    // With common set the game name is not looked at, so an unfit game name does not cost the
    // shared folder.
    const std::string folderName = common ? kSharedFolderName : gameName.c_str();
    if (root.empty())
    {
        Log("GetPublisherDataFolder: no data folder: neither XDG_DATA_HOME nor HOME is set");
        return TString();
    }
    // An empty publisher is allowed and simply leaves out its level; an empty folder name is not.
    if ((!publisher.empty() && !IsPlainFolderName(publisher)) || !IsPlainFolderName(folderName))
    {
        // Logs the name that failed: when the folder name is fine, it must have been the
        // publisher.
        Log(TString("GetPublisherDataFolder: '%s' is not a folder name") %
            (IsPlainFolderName(folderName) ? publisher : folderName).c_str());
        return TString();
    }
    std::string folder = WithoutTrailingSlash(root) + "/";
    if (!publisher.empty())
        folder += publisher + "/";
    folder += folderName;
    CreateFolders(folder);
    return TString((folder + "/").c_str());
}

TString GetStateFolder(const TString& gameName)
{
    const std::string root = StateRoot();
    const std::string name = gameName.c_str();
    if (root.empty() || !IsPlainFolderName(name))
        return TString();
    const std::string folder = WithoutTrailingSlash(root) + "/" + name;
    CreateFolders(folder);
    return TString(folder.c_str());
}

TString GetDesktopFolder()
{
    const std::string home = HomeFolder();
    if (home.empty())
        return TString();
    std::string desktop = DesktopFromUserDirs(home);
    if (desktop.empty())
        desktop = home + "/Desktop";
    // Tests the configured folder and the default alike.
    if (!IsDirectory(desktop))
        return TString();
    return TString((WithoutTrailingSlash(desktop) + "/").c_str());
}

TDataFolders SetWorkingDirectories(const TString& gameName, const TString& commandLine, bool hosted)
{
    const std::string line = commandLine.c_str();
    TDataFolders folders;
    if (!hosted || line.find("-pq=") != std::string::npos)
    {
        folders.playerFolder = GetPublisherDataFolder(false, gameName);
        folders.sharedFolder = GetPublisherDataFolder(true, gameName);
        folders.desktopFolder = GetDesktopFolder();
        if (folders.sharedFolder.IsEmpty())
            folders.sharedFolder = folders.playerFolder;
        // The player folder may itself be empty, so callers must still be ready for empty folders.
        if (folders.desktopFolder.IsEmpty())
            folders.desktopFolder = folders.playerFolder;
    }
    else
    {
        folders.playerFolder = folders.sharedFolder = folders.desktopFolder = GetSetting("programdir");
    }
    // The folders arrive here with or without a trailing "/", depending on the branch above;
    // TDataFolders promises them without.
    folders.playerFolder = WithoutTrailingSlash(folders.playerFolder.c_str()).c_str();
    folders.sharedFolder = WithoutTrailingSlash(folders.sharedFolder.c_str()).c_str();
    folders.desktopFolder = WithoutTrailingSlash(folders.desktopFolder.c_str()).c_str();

    const std::string workingFolder = WorkingFolderSwitch(line);
    // Tests for the switch rather than for a folder name, so a bare "-wd=" is reported too: chdir
    // fails on an empty path.
    if (line.find("-wd=") != std::string::npos)
    {
        Log(TString("Switching current directory to: %s") % workingFolder.c_str());
        // A failure is logged and start-up goes on in the old current folder.
        if (chdir(workingFolder.c_str()) != 0)
            LogError(TString::Printf("-wd=: cannot enter the working folder \"%s\": %s; staying in %s",
                                     workingFolder.c_str(), std::strerror(errno), GetFullPath(".").c_str()));
    }

    // The desktop folder gets no setting here; it reaches the caller only in the returned struct.
    SetSetting("userdata", folders.playerFolder);
    SetSetting("commondata", folders.sharedFolder);
    // No separator is added, so "programdir" has to end in "/" here.
    SetSetting("workingdir", GetSetting("programdir") + "assets/");
    return folders;
}

} // namespace HV50
