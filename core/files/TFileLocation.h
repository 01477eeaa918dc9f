#pragma once

#include "core/base/TString.h"

#include <cstdint>

namespace HV50
{

// Where an engine name lives: a file on disk, a registered memory block, or an entry of a
// mounted archive. The kind is stored, never guessed from the text.
struct TFileLocation
{
    enum class TKind
    {
        None,
        Disk,
        Memory,
        ArchiveEntry,
    };

    static TFileLocation Disk(const TString& path);
    static TFileLocation Memory(const void* data, int32_t length);
    static TFileLocation ArchiveEntry(int32_t archive, uint32_t offset, uint32_t size);

    bool IsValid() const { return kind != TKind::None; }

    // The text form: the system path, "&address,length" or "@archive:offset,size"; empty for
    // no location.
    TString ToText() const;

    TKind kind = TKind::None;
    TString path;               // Disk: a system path, in the letter case found on disk
    const void* data = nullptr; // Memory: the block, owned by whoever registered it
    int32_t length = 0;         // Memory: its length in bytes
    int32_t archive = -1;       // ArchiveEntry: number of the mounted archive
    uint32_t offset = 0;        // ArchiveEntry: data offset from the start of the archive
    uint32_t size = 0;          // ArchiveEntry: data size in bytes
};

} // namespace HV50
