/*
 * Builds the three kinds of location and turns them into text. Each factory sets the kind and just
 * the fields that kind uses; the others keep their defaults.
 */
#include "core/files/TFileLocation.h"

namespace HV50
{

TFileLocation TFileLocation::Disk(const TString& path)
{
    TFileLocation location;
    location.kind = TKind::Disk;
    location.path = path;
    return location;
}

// Stores the bare pointer without copying the block, so the bytes must stay in place for as long
// as the location is used.
TFileLocation TFileLocation::Memory(const void* data, int32_t length)
{
    TFileLocation location;
    location.kind = TKind::Memory;
    location.data = data;
    location.length = length;
    return location;
}

TFileLocation TFileLocation::ArchiveEntry(int32_t archive, uint32_t offset, uint32_t size)
{
    TFileLocation location;
    location.kind = TKind::ArchiveEntry;
    location.archive = archive;
    location.offset = offset;
    location.size = size;
    return location;
}

TString TFileLocation::ToText() const
{
    switch (kind)
    {
    case TKind::Disk:
        return path;
    case TKind::Memory:
        // The address is written in decimal.
        return TString::Printf("&%lu,%lu", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data)),
                               static_cast<unsigned long>(length));
    case TKind::ArchiveEntry:
        // Archive 2 with offset 4096 and size 100 gives "@2:4096,100".
        return TString::Printf("@%d:%lu,%lu", archive, static_cast<unsigned long>(offset),
                               static_cast<unsigned long>(size));
    case TKind::None:
        break;
    }
    return TString();
}

} // namespace HV50
