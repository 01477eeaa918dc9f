/*
 * Turns engine names into locations the file layer can open. ResolvePath and FileExists both go
 * through ResolveLocation, which hands what FindLocation found to the file gate for the final
 * word. FindLocation tries its sources in a fixed order: a "::" system path, the file index, a
 * data folder, and last the same name without a leading "assets/". The folder roots are shared
 * state guarded by the file index's mutex, so a lookup and the record it makes see one set of
 * roots.
 */
#include "core/files/VirtualPaths.h"

#include "core/base/Log.h"
#include "core/base/TMutexLock.h"
#include "core/files/FileGate.h"
#include "core/files/TExcludedAssets.h"
#include "core/files/TFile.h"
#include "core/files/TFileIndex.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace HV50
{

namespace
{

constexpr std::string_view kAssetPrefix = "assets/";
constexpr int kReadAccess = 4;
constexpr int kReadWriteAccess = 6;

// Built on first use. The callers hold the file index's mutex for as long as they use the
// reference.
TDataFolders& FolderRoots()
{
    static TDataFolders roots;
    return roots;
}

bool StartsWith(const TString& text, const char* prefix)
{
    return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The root folder of a data-folder name, and the length of its prefix; null for other names.
const TString* DataFolderOf(const TString& lowerName, size_t& prefixBytes)
{
    struct TRoot
    {
        const char* prefix;
        TString TDataFolders::*folder;
    };
    // Holds member pointers instead of folder values, so the table stays right when SetFolderRoots
    // replaces the roots. The pointer handed back aims into the shared roots and is good only
    // under the mutex.
    static const TRoot roots[] = {
        {"user:", &TDataFolders::playerFolder},
        {"common:", &TDataFolders::sharedFolder},
        {"desktop:", &TDataFolders::desktopFolder},
    };
    for (const TRoot& root : roots)
    {
        if (StartsWith(lowerName, root.prefix))
        {
            prefixBytes = std::strlen(root.prefix);
            return &(FolderRoots().*root.folder);
        }
    }
    return nullptr;
}

// "assets/" or "assets\\", in any letter case.
bool StartsWithAssetPrefix(std::string_view name)
{
    if (name.size() < kAssetPrefix.size())
    {
        return false;
    }
    // Compares the six letters only; the seventh character, the separator, is tested below because
    // it has two accepted forms.
    for (size_t i = 0; i + 1 < kAssetPrefix.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(name[i])) != kAssetPrefix[i])
        {
            return false;
        }
    }
    const char separator = name[kAssetPrefix.size() - 1];
    return separator == '/' || separator == '\\';
}

} // namespace

void SetFolderRoots(const TDataFolders& roots)
{
    TMutexLock lock(TFileIndex::Instance().GetMutex());
    FolderRoots() = roots;
}

TDataFolders GetFolderRoots()
{
    // The copy is made under the lock, so the caller can read it without one.
    TMutexLock lock(TFileIndex::Instance().GetMutex());
    return FolderRoots();
}

namespace
{

// Where the file layer finds the name, before the gate has looked at it.
TFileLocation FindLocation(const TString& name, bool check)
{
    // Tested before the name is lower-cased, since a system path must keep its case. This branch
    // also passes by the exclusion list and the index.
    if (StartsWith(name, "::"))
    {
        const TString path(name.c_str() + 2);
        if (check && !FileAccess(path, kReadAccess))
        {
            return TFileLocation();
        }
        return TFileLocation::Disk(path);
    }

    // The lower-case form serves as the index key and for matching prefixes; paths on disk are
    // built from the name as given.
    TString lowerName = name;
    lowerName.ToLower();
    if (check && !IsNotExcluded(lowerName))
    {
        return TFileLocation();
    }

    TFileIndex& index = TFileIndex::Instance();
    // Still held when the asset-prefix branch below calls this function again, so the mutex must
    // allow its owner to lock it twice.
    TMutexLock lock(index.GetMutex());
    size_t prefixBytes = 0;
    const TString* root = DataFolderOf(lowerName, prefixBytes);

    const TFileLocation found = index.Find(lowerName);
    if (found.IsValid())
    {
        // Data folders change while the game runs: a recorded name must still be there.
        if (check && root && found.kind == TFileLocation::TKind::Disk &&
            !FileAccess(found.path, kReadWriteAccess))
        {
            return TFileLocation();
        }
        return found;
    }

    if (root)
    {
        // For "user:Saves/A.xml" the prefix is 5 bytes and the rest "Saves/A.xml".
        const std::string_view rest(name.c_str() + prefixBytes, name.ByteLength() - prefixBytes);
        // With an empty root the join below would give "/Saves/A.xml", a path from the system's
        // root; an empty rest would name the folder itself.
        if (root->IsEmpty() || rest.empty())
        {
            return TFileLocation();
        }
        if (ClimbsOut(rest))
        {
            Log(TString::Printf("Refused %s: the path leaves its data folder", name.c_str()));
            return TFileLocation();
        }
        const TString path = *root + "/" + TString(rest.data(), static_cast<int>(rest.size()));
        if (check && !FileAccess(path, kReadWriteAccess))
        {
            return TFileLocation();
        }
        const TFileLocation location = TFileLocation::Disk(path);
        // Without check the name is recorded although nothing has looked for the file, which is
        // why a checked lookup tests recorded data-folder paths again.
        index.Record(lowerName, location);
        return location;
    }

    // Comes last, so an index entry that itself begins with "assets/" wins. Each call drops one
    // prefix: "assets/assets/a.png" is tried as "assets/a.png", then as "a.png".
    if (StartsWithAssetPrefix(std::string_view(name.c_str(), static_cast<size_t>(name.ByteLength()))))
    {
        return FindLocation(TString(name.c_str() + kAssetPrefix.size()), check);
    }
    return TFileLocation();
}

} // namespace

TFileLocation ResolveLocation(const TString& name, bool check)
{
    // What the lookups met on the way would tell a refused name from a missing one.
    const int callerErrno = errno;
    const TFileLocation location = GateLocation(name, FindLocation(name, check), check);
    if (!location.IsValid())
        errno = callerErrno;
    return location;
}

TString ResolvePath(const TString& name, bool check)
{
    return ResolveLocation(name, check).ToText();
}

bool FileExists(const TString& name)
{
    return ResolveLocation(name, true).IsValid();
}

std::string_view WithoutAssetPrefixes(std::string_view name)
{
    // Each round drops seven bytes, so the loop ends. The result is a view into the caller's text
    // and lives no longer than that.
    while (StartsWithAssetPrefix(name))
    {
        name.remove_prefix(kAssetPrefix.size());
    }
    return name;
}

bool ClimbsOut(std::string_view rest)
{
    if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\'))
    {
        return true;
    }
    // Looks at whole steps: "a/../b" is refused at its second step, though it would end inside the
    // folder, while "a..b" is one ordinary step.
    for (size_t start = 0; start <= rest.size();)
    {
        size_t end = rest.find_first_of("/\\", start);
        if (end == std::string_view::npos)
        {
            end = rest.size();
        }
        if (rest.substr(start, end - start) == "..")
        {
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace HV50
