#pragma once

#include "core/base/TMutex.h"
#include "core/base/TString.h"
#include "core/files/TFileMapHandler.h"

#include <cstdint>
#include <vector>

// Archives (".kvp"): the magic "KVPK", a signed 32-bit entry count (0 or less: no entries),
// then the entries back to back: a name length byte, the name (UTF-8, "/"-separated, no
// terminator), the 32-bit offset of the entry's data from the start of the file and its 32-bit
// size, all little-endian. The data is stored uncompressed anywhere in the file. Archives are
// mapped into memory whole and read in place.

namespace HV50
{

// The mounted archives. An archive's number is its place in the list and never changes, since
// the file index refers to entries by archive number.
class TArchiveList
{
public:
    static TArchiveList& Instance();

    // Mounts one archive (an engine path, usually "::" + a system path) and records its
    // entries in the file index: key the entry name, any letter case; later entries and later
    // archives replace earlier records of a name. An archive already mounted under the same
    // path keeps its number and is mapped anew; entries opened from the old mapping keep it
    // until they close. A file that cannot be opened or lacks the magic mounts nothing. The
    // entry table is read until the file ends; entries whose data lies past the end of the file
    // and entries whose names are not plain asset paths (a ".." step, a leading "/" or "\", a
    // ":" as in "user:" or "::", a NUL byte) are skipped with a log line. A mapping failure is
    // logged and the archive keeps its number, its entries then fail to open.
    void Mount(const TString& path);

    // The archive of a number (sharing its mapping); false when no such number was given.
    bool GetArchive(int32_t number, TFileMapHandler& archive) const;

private:
    TArchiveList() = default;

    mutable TMutex m_mutex;
    std::vector<TFileMapHandler> m_archives;
};

// Mounts every archive (a file whose name ends in ".kvp", any letter case) of one system
// folder, in name order, so that a later archive's entries win over an earlier one's.
void MountArchives(const TString& folder);

void MountArchive(const TString& path);

} // namespace HV50
