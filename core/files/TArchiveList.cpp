/*
 * Reads the entry tables of archives into the file index and keeps the mapped archives themselves
 * in a numbered list. MountArchives picks the archives of a folder and passes each to Mount, which
 * records an entry as archive number, offset and size. Opening such an entry later goes back
 * through GetArchive with that number, so index and list must agree on it at all times.
 */
#include "core/files/TArchiveList.h"

#include "core/base/Log.h"
#include "core/base/TMutexLock.h"
#include "core/files/FileGate.h"
#include "core/files/TFile.h"
#include "core/files/TFileIndex.h"
#include "core/files/TFolderIterator.h"
#include "core/files/VirtualPaths.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace HV50
{

namespace
{

bool ReadUint32(TFile& file, uint32_t& value)
{
    unsigned char bytes[4];
    if (file.Read(bytes, sizeof bytes) != sizeof bytes)
    {
        return false;
    }
    // The lowest byte comes first: 10 02 00 00 in hex gives 0x210, which is 528. Each byte is
    // widened to unsigned before the shift, so a high top byte cannot run into a sign bit.
    value =
        uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
    return true;
}

bool EndsWithKvp(const TString& name)
{
    TString lower = name;
    lower.ToLower();
    const std::string_view text(lower.c_str(), static_cast<size_t>(lower.ByteLength()));
    // The length must exceed 4, so a file named just ".kvp" does not count as an archive.
    return text.size() > 4 && text.substr(text.size() - 4) == ".kvp";
}

// An entry name is taken as a path below the asset folder: one that climbs out of it, names a
// data folder or a system path (any ":"), or hides a NUL that would cut it short could make the
// entry stand in for a file elsewhere.
bool IsSafeEntryName(std::string_view name)
{
    // The view carries its own length, which is what lets a NUL inside the name be found at all.
    return name.find('\0') == std::string_view::npos && name.find(':') == std::string_view::npos &&
           !ClimbsOut(name);
}

} // namespace

TArchiveList& TArchiveList::Instance()
{
    static TArchiveList list;
    return list;
}

void TArchiveList::Mount(const TString& path)
{
    // Lock order: the file index first, then the archive list.
    TFileIndex& index = TFileIndex::Instance();
    TMutexLock indexLock(index.GetMutex());
    // Held until the new archive is in the list, so GetArchive cannot be asked for a number whose
    // entries are recorded but whose place is not yet filled.
    TMutexLock lock(m_mutex);

    const auto mounted =
        std::find_if(m_archives.begin(), m_archives.end(),
                     [&](const TFileMapHandler& archive) { return archive.GetPath() == path; });
    // For a new path this is the list's size, the place push_back fills below: with three archives
    // mounted, the fourth gets number 3.
    const auto number = static_cast<int32_t>(mounted - m_archives.begin());

    TFile file;
    char magic[4];
    if (!file.Open(path, TFileMode::Read) || file.Read(magic, sizeof magic) != sizeof magic ||
        std::memcmp(magic, "KVPK", sizeof magic) != 0)
    {
        return;
    }

    const uint64_t fileLength = static_cast<uint64_t>(std::max(file.GetLength(), 0));
    uint32_t count = 0;
    // A failed read leaves count at 0, so a file that ends right after the magic has no entries.
    ReadUint32(file, count);
    // The count is compared as a signed number: 0xFFFFFFFF becomes -1 and the loop does not run.
    for (int32_t entry = 0; entry < static_cast<int32_t>(count); ++entry)
    {
        unsigned char nameLength = 0;
        // The length byte reaches 255 at most, so the name fits; it is not terminated and must be
        // used with nameLength.
        char name[256];
        uint32_t offset = 0;
        uint32_t size = 0;
        if (file.Read(&nameLength, 1) != 1 || file.Read(name, nameLength) != nameLength ||
            !ReadUint32(file, offset) || !ReadUint32(file, size))
        {
            // A table cut short ends the reading, but the entries recorded so far stay in the
            // index.
            break;
        }
        const TString entryName(name, nameLength);
        if (!IsSafeEntryName(std::string_view(name, nameLength)))
        {
            Log(TString::Printf("Skipped %s in flat file %s: its name is not a plain asset path",
                                entryName.c_str(), path.c_str()));
            // Offset and size have been read already, so the next round starts at the next entry.
            continue;
        }
        // Added in 64 bits: in 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and
        // pass the check.
        if (uint64_t{offset} + size > fileLength)
        {
            Log(TString::Printf("Skipped %s in flat file %s: its data lies past the end", entryName.c_str(),
                                path.c_str()));
            continue;
        }
        if (entryName.NotEmpty())
        {
            index.Record(entryName, TFileLocation::ArchiveEntry(number, offset, size));
        }
    }

    TFileMapHandler archive;
    if (!archive.Open(path))
    {
        Log(TString::Printf("Failed to open flat file %s", path.c_str()));
    }
    // The archive takes its place even when mapping failed. Its entries already carry this number,
    // and without the place the next archive mounted would get the same number and be read in
    // their stead.
    if (mounted == m_archives.end())
    {
        m_archives.push_back(archive);
    }
    else
    {
        *mounted = archive;
    }
}

bool TArchiveList::GetArchive(int32_t number, TFileMapHandler& archive) const
{
    TMutexLock lock(m_mutex);
    if (number < 0 || static_cast<size_t>(number) >= m_archives.size())
    {
        return false;
    }
    archive = m_archives[static_cast<size_t>(number)];
    return true;
}

void MountArchives(const TString& folder)
{
    TFolderIterator files(folder);
    TString name;
    while (files.Next(name))
    {
        const TString path = folder + "/" + name;
        if (!EndsWithKvp(name))
        {
            continue;
        }
        if (LinksOutside(path, folder))
        {
            Log(TString::Printf("Not mounted %s: it links outside %s", path.c_str(), folder.c_str()));
            continue;
        }
        // The folder checks above use the plain system path; the "::" marker is added here because
        // Mount opens an engine path.
        MountArchive(TString("::") + path);
    }
}

void MountArchive(const TString& path)
{
    TArchiveList::Instance().Mount(path);
}

} // namespace HV50
