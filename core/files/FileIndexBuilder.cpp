#include "core/files/FileIndexBuilder.h"

#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/TMutexLock.h"
#include "core/files/BuiltInCursor.h"
#include "core/files/TArchiveList.h"
#include "core/files/TExcludedAssets.h"
#include "core/files/TFile.h"
#include "core/files/TFileIndex.h"
#include "core/files/TFolderIterator.h"
#include "core/files/VirtualPaths.h"

#include <memory>
#include <set>
#include <string>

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
    if (folder.NotEmpty() && folder.CharAt(-1) != U'/')
    {
        folder += "/";
    }
    return folder;
}

void ReadExcludedList(const TString& path)
{
    TFile file;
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
    if (file.Read(text.get(), static_cast<size_t>(length)) == static_cast<size_t>(length))
    {
        ParseExcludedList(TString(text.get(), length), true);
    }
}

void ScanTree(const TString& folder, const TString& keyPrefix, int depth)
{
    if (depth > kMaxFolderDepth)
    {
        Log(TString::Printf("Folder %s not indexed: more than %d levels deep", folder.c_str(),
                            kMaxFolderDepth));
        return;
    }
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
        if (!IsNotExcluded(key))
        {
            continue;
        }
        if (!seen.insert(lowerName.c_str()).second)
        {
            Log(TString::Printf("Ignored %s/%s: another entry of that name in other letter case comes first",
                                folder.c_str(), name.c_str()));
            continue;
        }
        const TString path = folder + "/" + name;
        if (!isFolder)
        {
            index.Record(key, TFileLocation::Disk(path));
        }
        else if (lowerName != ".svn" && lowerName != ".cvs")
        {
            ScanTree(path, key + "/", depth + 1);
        }
    }
}

} // namespace

void BuildFileIndex()
{
    RegisterBuiltInCursor();
    const TString programFolder = ProgramFolder();
    ReadExcludedList(programFolder + (GetSettingBool("glimmark") ? "glimmark.txt" : "final.txt"));
    ScanFolder(programFolder + "assets", TString());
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
    ScanTree(folder, keyPrefix, 0);
}

} // namespace HV50
