#include "core/files/TFolderIterator.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace HV50
{

void TFolderIterator::Open(const TString& folder)
{
    Close();
    if (folder.IsEmpty())
        return;
    std::string path = folder.c_str();
    if (path.back() != '/')
        path += '/';
    DIR* listing = opendir(path.c_str());
    if (!listing)
        return;
    while (const dirent* entry = readdir(listing))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // The listing names most entries' kind itself; links (and file systems that do not say)
        // are looked up, which also drops dangling links.
        if (entry->d_type == DT_REG || entry->d_type == DT_DIR)
        {
            m_entries.push_back({name, entry->d_type == DT_DIR});
            continue;
        }
        struct stat info;
        if (stat((path + name).c_str(), &info) != 0)
            continue; // a dangling link or an entry removed meanwhile
        m_entries.push_back({name, S_ISDIR(info.st_mode)});
    }
    closedir(listing);
    std::sort(m_entries.begin(), m_entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.name < b.name; });
}

bool TFolderIterator::Next(TString& name, bool* isFolder)
{
    while (m_next < m_entries.size())
    {
        const TEntry& entry = m_entries[m_next++];
        if (!isFolder && entry.isFolder)
            continue;
        name = entry.name.c_str();
        if (isFolder)
            *isFolder = entry.isFolder;
        return true;
    }
    Close();
    return false;
}

void TFolderIterator::Close()
{
    m_entries.clear();
    m_next = 0;
}

} // namespace HV50
