/*
 * Opens an archive entry as a window into the archive's mapped view, without copying its bytes.
 * Open checks the entry's bounds once, and later reads work within the stored start and size.
 */
#include "core/files/TFlatFileMap.h"

#include "core/base/Log.h"
#include "core/files/TArchiveList.h"

namespace HV50
{

bool TFlatFileMap::Open(const TFileLocation& location, int mode)
{
    Close();
    TFileMapHandler archive;
    if (location.kind != TFileLocation::TKind::ArchiveEntry || mode > TFileMode::Read ||
        !TArchiveList::Instance().GetArchive(location.archive, archive))
    {
        return false;
    }
    // Summed in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits and pass
    // the bounds test.
    const uint64_t end = uint64_t{location.offset} + location.size;
    if (!archive.GetMemory() || end > archive.GetLength() || location.size > uint32_t{INT32_MAX})
    {
        Log(TString::Printf("error reading %s from flat file", location.ToText().c_str()));
        return false;
    }
    // The local handler goes away on return; this share keeps the view mapped.
    m_mapping = archive.GetMapping();
    m_data = archive.GetMemory() + location.offset;
    m_size = static_cast<int32_t>(location.size);
    m_cursor.Reset(false);
    return true;
}

void TFlatFileMap::Close()
{
    m_mapping.reset();
    m_data = nullptr;
    m_size = 0;
    m_cursor.Reset(true);
}

} // namespace HV50
