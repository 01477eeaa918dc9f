/*
 * Fills the file index by walking the asset, player and shared folders and recording each file
 * under a lower-case key. BuildFileIndex reads the exclusion list before the first scan, because
 * ScanTree tests every key against it. ScanFolder takes the index mutex for a whole scan, and
 * ScanTree does the recursion, relying on that lock.
 */
#include "core/files/FileIndexBuilder.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/TMutexLock.h"
#include "core/files/BuiltInCursor.h"
#include "core/files/FileGate.h"
#include "core/files/TArchiveList.h"
#include "core/files/TExcludedAssets.h"
#include "core/files/TFile.h"
#include "core/files/TFileIndex.h"
#include "core/files/TFolderIterator.h"
#include "core/files/VirtualPaths.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace HV50
{

namespace
{

constexpr int32_t kExcludedListLimit = 100000;
// Deeper trees are not scanned: a folder link that points back up would never end.
constexpr int kMaxFolderDepth = 32;

TString ProgramFolder()
{
    TString folder = GetSetting("programdir");
    // An empty setting stays empty, so the paths built from it are relative to the current folder;
    // adding "/" would point them at the file system root.
    if (folder.NotEmpty() && folder.CharAt(-1) != U'/')
    {
        folder += "/";
    }
    return folder;
}

void ReadExcludedList(const TString& path)
{
    TFile file;
    // The list is optional: when it cannot be opened nothing is logged and indexing goes on.
    if (!file.Open(TString("::") + path, TFileMode::Read))
    {
        return;
    }
    const int32_t length = file.GetLength();
    if (length <= 0 || length >= kExcludedListLimit)
    {
        return;
    }
    auto text = std::make_unique<char[]>(static_cast<size_t>(length));
    // A short read is dropped whole, so half a list is never applied. The buffer has no closing
    // NUL, hence the explicit length.
    if (file.Read(text.get(), static_cast<size_t>(length)) == static_cast<size_t>(length))
    {
        ParseExcludedList(TString(text.get(), length), true);
    }
}

// The folders being scanned, from the root down to the current one, by device and inode.
using TFolderChain = std::vector<std::pair<dev_t, ino_t>>;

// Root stays the same through the recursion, while folder, keyPrefix and depth grow. Under an
// empty prefix, "Gfx/Hero.png" gets the key "gfx/hero.png", but its location keeps the letter case
// on disk.
void ScanTree(const TString& root, const TString& folder, const TString& keyPrefix, int depth, TFolderChain& chain)
{
    if (depth > kMaxFolderDepth)
    {
        Log(TString::Printf("Folder %s not indexed: more than %d levels deep", folder.c_str(),
                            kMaxFolderDepth));
        return;
    }
    // A link back to a folder already being scanned would repeat it (two such links in one
    // folder double the work at every level).
    struct stat info;
    if (stat(folder.c_str(), &info) != 0)
    {
        return; // gone, or not a folder that can be listed
    }
    const std::pair<dev_t, ino_t> identity(info.st_dev, info.st_ino);
    // The chain holds only the folders above this one, so a folder reached by two separate routes
    // is indexed under both keys.
    if (std::find(chain.begin(), chain.end(), identity) != chain.end())
    {
        Log(TString::Printf("Folder %s not indexed: it links back to a folder that holds it", folder.c_str()));
        return;
    }
    chain.push_back(identity);
    // Subfolders have a prefix of at least their own name and "/", so archives are mounted only
    // for the top folder of a scan without prefix.
    if (keyPrefix.IsEmpty())
    {
        MountArchives(folder);
    }
    TFileIndex& index = TFileIndex::Instance();
    std::set<std::string> seen;
    TFolderIterator entries(folder);
    TString name;
    bool isFolder = false;
    while (entries.Next(name, &isFolder))
    {
        TString lowerName = name;
        lowerName.ToLower();
        const TString key = keyPrefix + lowerName;
        // Skipping an excluded folder here leaves out everything below it.
        if (!IsNotExcluded(key))
        {
            continue;
        }
        // "Hero.png" and "hero.png" share one key; the entry the iterator returns first wins.
        if (!seen.insert(lowerName.c_str()).second)
        {
            Log(TString::Printf("Ignored %s/%s: another entry of that name in other letter case comes first",
                                folder.c_str(), name.c_str()));
            continue;
        }
        const TString path = folder + "/" + name;
        // Checked against root, not folder, so links between subfolders of one root still work.
        // Dangling links are dropped here as well.
        if (LinksOutside(path, root))
        {
            Log(TString::Printf("Not indexed %s: it links outside %s", path.c_str(), root.c_str()));
            continue;
        }
        if (!isFolder)
        {
            index.Record(key, TFileLocation::Disk(path));
        }
        else if (lowerName != ".svn" && lowerName != ".cvs")
        {
            ScanTree(root, path, key + "/", depth + 1, chain);
        }
    }
    // The early returns all come before the push, so each push is matched by this pop and sibling
    // folders start from the same chain.
    chain.pop_back();
}

} // namespace

void BuildFileIndex()
{
    RegisterBuiltInCursor();
    const TString programFolder = ProgramFolder();
    ReadExcludedList(programFolder + (GetSettingBool("glimmark") ? "glimmark.txt" : "final.txt"));
    ScanFolder(programFolder + "assets", TString());
    // With this setting only the assets are indexed; the "user:" and "common:" scans are left out.
    if (GetSetting("activex") == "1")
    {
        return;
    }
    const TDataFolders roots = GetFolderRoots();
    if (roots.playerFolder.NotEmpty())
    {
        ScanFolder(roots.playerFolder, "user:");
    }
    if (roots.sharedFolder.NotEmpty())
    {
        ScanFolder(roots.sharedFolder, "common:");
    }
}

void ScanFolder(const TString& folder, const TString& keyPrefix)
{
    TMutexLock lock(TFileIndex::Instance().GetMutex());
    // Each scan starts a fresh chain, so loops are looked for within one root only.
    TFolderChain chain;
    ScanTree(folder, folder, keyPrefix, 0, chain);
}

} // namespace HV50
