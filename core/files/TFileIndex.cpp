/*
 * Keeps the shared table that maps an engine name to the place its bytes live, and lets callers
 * walk it folder by folder. Names are lower-cased on the way in, and each access runs under the
 * table's mutex. The free functions at the end forward to the single instance. A walk keeps no
 * state here: the caller's cursor holds the last key given.
 */
#include "core/files/TFileIndex.h"

#include "core/base/Log.h"
#include "core/base/TMutexLock.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace HV50
{

namespace
{

TString Lower(TString text)
{
    text.ToLower();
    return text;
}

std::string_view View(const TString& text)
{
    return std::string_view(text.c_str(), static_cast<size_t>(text.ByteLength()));
}

} // namespace

bool TFileIndex::TByteOrder::operator()(const TString& a, const TString& b) const
{
    // The bytes compare as unsigned values and a prefix sorts before its continuations, which Next
    // relies on to find its starting point.
    return View(a) < View(b);
}

TFileIndex& TFileIndex::Instance()
{
    static TFileIndex index;
    return index;
}

void TFileIndex::Record(const TString& name, const TFileLocation& location)
{
    TMutexLock lock(m_mutex);
    m_entries.insert_or_assign(Lower(name), location);
}

void TFileIndex::Remove(const TString& name)
{
    TMutexLock lock(m_mutex);
    m_entries.erase(Lower(name));
}

TFileLocation TFileIndex::Find(const TString& name) const
{
    TMutexLock lock(m_mutex);
    const auto found = m_entries.find(Lower(name));
    return found != m_entries.end() ? found->second : TFileLocation();
}

void TFileIndex::Clear()
{
    TMutexLock lock(m_mutex);
    m_entries.clear();
}

bool TFileIndex::Next(const TString& folder, TString& cursor, bool recursive) const
{
    TString prefix = Lower(folder);
    const std::string_view folderText = View(prefix);
    if (!folderText.empty() && folderText.back() != '/' && folderText.back() != ':')
    {
        prefix += "/";
    }
    // Taken anew, because the append changes the text the first view points into.
    const std::string_view prefixText = View(prefix);

    TMutexLock lock(m_mutex);
    // A cursor that sorts before the prefix cannot lie in this folder, so the walk starts at the
    // prefix. If the cursor's key was removed meanwhile, lower_bound lands on the one after it and
    // nothing is skipped.
    const bool resume = cursor.NotEmpty() && !TByteOrder()(cursor, prefix);
    auto it = m_entries.lower_bound(resume ? cursor : prefix);
    if (resume && it != m_entries.end() && View(it->first) == View(cursor))
    {
        ++it;
    }
    for (; it != m_entries.end(); ++it)
    {
        const std::string_view key = View(it->first);
        if (key.substr(0, prefixText.size()) != prefixText)
        {
            return false;
        }
        // For "images", "images/a.png" passes, while "images/sub/b.png" has a further "/" and
        // needs recursion.
        if (recursive || key.find('/', prefixText.size()) == std::string_view::npos)
        {
            cursor = it->first;
            return true;
        }
    }
    return false;
}

void RegisterMemoryFile(const TString& name, const void* data, size_t length)
{
    if (!data)
    {
        TFileIndex::Instance().Remove(name);
        return;
    }
    if (length > size_t{INT32_MAX})
    {
        // An earlier registration of the name stays in place.
        Log(TString::Printf("Memory file %s refused: %zu bytes is too large", name.c_str(), length));
        return;
    }
    TFileIndex::Instance().Record(name, TFileLocation::Memory(data, static_cast<int32_t>(length)));
}

bool NextIndexedFile(const TString& folder, TString& cursor, bool recursive)
{
    return TFileIndex::Instance().Next(folder, cursor, recursive);
}

void ClearFileIndex()
{
    TFileIndex::Instance().Clear();
}

} // namespace HV50
