#include "core/files/FileGate.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/VirtualPaths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

namespace HV50
{

namespace
{

namespace fs = std::filesystem;

struct TResolvedRoots
{
    bool armed = false;
    fs::path program;
    fs::path assets;
    fs::path player;
};

std::mutex& RootsMutex()
{
    static std::mutex mutex;
    return mutex;
}

TResolvedRoots& Roots()
{
    static TResolvedRoots roots;
    return roots;
}

thread_local int tEngineOwnedDepth = 0;

// Which folders a name may reach, by the prefix the file layer resolves it by.
enum class TReach
{
    ProgramFolders,
    PlayerFolder,
    Nothing,
};

bool StartsWithInAnyCase(std::string_view text, std::string_view lowerPrefix)
{
    return text.size() >= lowerPrefix.size() &&
           std::equal(lowerPrefix.begin(), lowerPrefix.end(), text.begin(),
                      [](char lower, char c) { return lower == std::tolower(static_cast<unsigned char>(c)); });
}

TReach ReachOf(const TString& name)
{
    const std::string_view rest = WithoutAssetPrefixes(std::string_view(name.c_str(), name.ByteLength()));
    if (StartsWithInAnyCase(rest, "user:"))
        return TReach::PlayerFolder;
    if (StartsWithInAnyCase(rest, "common:") || StartsWithInAnyCase(rest, "desktop:"))
        return TReach::Nothing;
    return TReach::ProgramFolders;
}

// The path with every link and "." and ".." step resolved; the file must exist. Empty on failure.
fs::path ExistingPath(const char* path)
{
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? fs::path(resolved) : fs::path();
}

// As ExistingPath, but only the folders on the way need exist.
fs::path PathToWrite(const char* path)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
    return error ? fs::path() : resolved;
}

// A folder made later (a player folder before the first save) is taken as its path reads.
fs::path RootPath(const TString& folder)
{
    return folder.IsEmpty() ? fs::path() : PathToWrite(folder.c_str());
}

bool LiesInside(const fs::path& path, const fs::path& folder)
{
    if (path.empty() || folder.empty())
        return false;
    auto step = path.begin();
    for (auto folderStep = folder.begin(); folderStep != folder.end(); ++folderStep, ++step)
    {
        if (folderStep->empty()) // a trailing "/" leaves an empty last step
            continue;
        if (step == path.end() || *step != *folderStep)
            return false;
    }
    return true;
}

bool ReachAllows(TReach reach, const fs::path& path, const TResolvedRoots& roots)
{
    switch (reach)
    {
    case TReach::ProgramFolders:
        return LiesInside(path, roots.program) || LiesInside(path, roots.assets);
    case TReach::PlayerFolder:
        return LiesInside(path, roots.player);
    case TReach::Nothing:
        break;
    }
    return false;
}

// A FIFO, device, socket or folder behind a name is refused; a missing file to write is not, but
// a dangling link is (writing through it would create its target wherever it points).
bool IsRegularOrAbsent(const fs::path& path, bool mustExist)
{
    struct stat status = {};
    if (lstat(path.c_str(), &status) != 0)
        return !mustExist && errno == ENOENT;
    return S_ISREG(status.st_mode);
}

TFileLocation Refuse(const TString& name, const char* why)
{
    Log(TString::Printf("Refused %s: %s", name.c_str(), why));
    return TFileLocation();
}

} // namespace

void ArmFileGate(const TFileGateRoots& roots)
{
    TResolvedRoots resolved;
    resolved.armed = true;
    resolved.program = RootPath(roots.programFolder);
    resolved.assets = RootPath(roots.assetsFolder);
    resolved.player = RootPath(roots.playerFolder);
    std::lock_guard<std::mutex> lock(RootsMutex());
    Roots() = resolved;
}

void ArmFileGateForGame(const TDataFolders& folders)
{
    TString program = GetSetting("programdir");
    if (program.IsEmpty())
        program = ".";
    if (program.CharAt(-1) != U'/')
        program += "/";
    ArmFileGate({program, program + "assets", folders.playerFolder});
}

void DisarmFileGate()
{
    std::lock_guard<std::mutex> lock(RootsMutex());
    Roots() = TResolvedRoots();
}

TFileLocation GateLocation(const TString& name, const TFileLocation& location, bool mustExist)
{
    if (location.kind != TFileLocation::TKind::Disk || tEngineOwnedDepth > 0)
        return location;
    TResolvedRoots roots;
    {
        std::lock_guard<std::mutex> lock(RootsMutex());
        roots = Roots();
    }
    if (!roots.armed)
        return location;

    const fs::path path = mustExist ? ExistingPath(location.path.c_str()) : PathToWrite(location.path.c_str());
    if (path.empty())
        return mustExist ? TFileLocation() : Refuse(name, "its folder cannot be resolved");
    if (!ReachAllows(ReachOf(name), path, roots))
        return Refuse(name, "it leads outside the game's folders");
    if (!IsRegularOrAbsent(path, mustExist))
        return Refuse(name, "not a regular file");
    return TFileLocation::Disk(TString(path.c_str()));
}

bool LinksOutside(const TString& path, const TString& root)
{
    struct stat status = {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return false;
    return !LiesInside(ExistingPath(path.c_str()), RootPath(root));
}

TEngineOwnedNames::TEngineOwnedNames()
{
    ++tEngineOwnedDepth;
}

TEngineOwnedNames::~TEngineOwnedNames()
{
    --tEngineOwnedDepth;
}

} // namespace HV50
