#pragma once

#include "core/base/TString.h"

#include <cstddef>
#include <string>
#include <vector>

namespace HV50
{

// Lists the entries of one folder in name order (byte order, so runs are repeatable on any file
// system). "." and ".." are never listed.
class TFolderIterator
{
public:
    TFolderIterator() = default;
    explicit TFolderIterator(const TString& folder) { Open(folder); }

    // Starts a new listing; an empty name or a folder that cannot be read lists nothing.
    // A trailing "/" on the folder name is allowed.
    void Open(const TString& folder);

    // The next entry's name. Without isFolder, sub-folders are skipped and only files are
    // returned; with it, every entry is returned and *isFolder tells which it is. Symbolic links
    // count as what they point to. False at the end.
    bool Next(TString& name, bool* isFolder = nullptr);

    void Close();

private:
    struct TEntry
    {
        std::string name;
        bool isFolder;
    };

    std::vector<TEntry> m_entries;
    std::size_t m_next = 0;
};

} // namespace HV50
