#pragma once

#include "core/base/TMutex.h"
#include "core/base/TString.h"
#include "core/files/TFileLocation.h"

#include <cstddef>
#include <map>

namespace HV50
{

// The process-wide map from engine name to location, filled at start-up by BuildFileIndex and
// extended by archive mounts, memory registrations and resolved data-folder names. Keys are
// lower-case: every call lower-cases the name it is given. Keys are kept in byte order, so the
// names under one folder form one run.
class TFileIndex
{
public:
    static TFileIndex& Instance();

    // The index lock; recursive. Hold it across several calls that must see one state.
    TMutex& GetMutex() const { return m_mutex; }

    // Later records of a name replace earlier ones.
    void Record(const TString& name, const TFileLocation& location);
    void Remove(const TString& name);
    // No location (TKind::None) when the name is not indexed.
    TFileLocation Find(const TString& name) const;
    void Clear();

    // One enumeration step; see NextIndexedFile.
    bool Next(const TString& folder, TString& cursor, bool recursive) const;

private:
    struct TByteOrder
    {
        bool operator()(const TString& a, const TString& b) const;
    };

    TFileIndex() = default;

    mutable TMutex m_mutex;
    std::map<TString, TFileLocation, TByteOrder> m_entries;
};

// Makes `name` read the block: TFile::Open of the name (in any letter case) reads its bytes. A
// null block removes the name. The caller keeps the block alive while it is registered. Blocks
// of 2 GiB or more are refused (logged).
void RegisterMemoryFile(const TString& name, const void* data, size_t length);

// Walks the indexed names below a folder in key order. Start with an empty cursor; each true
// result leaves the next name in it. A name belongs to the folder when it continues the folder
// after a "/" ("images" gives "images/a.png", never "imagesold.png"); a folder ending in ":" or
// "/" is a prefix as it stands ("user:" gives "user:a.xml"), and an empty folder walks every
// name. Without recursion only names directly in the folder are given.
bool NextIndexedFile(const TString& folder, TString& cursor, bool recursive);

void ClearFileIndex();

} // namespace HV50
