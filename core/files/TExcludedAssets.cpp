/*
 * Keeps one process-wide set of names, guarded by a mutex, that Parse edits and Contains queries.
 * Both sides lower-case their text first, which makes the match independent of letter case.
 */
#include "core/files/TExcludedAssets.h"

#include "core/base/TMutexLock.h"

namespace HV50
{

namespace
{

std::string Lower(const TString& name)
{
    TString lower = name;
    lower.ToLower();
    return lower.c_str();
}

} // namespace

TExcludedAssets& TExcludedAssets::Instance()
{
    static TExcludedAssets list;
    return list;
}

bool TExcludedAssets::Parse(const TString& text, bool add)
{
    const std::string lower = Lower(text);
    const char* separators = " \t\r\n";
    bool emptied = false;

    // Held across the whole text, so a lookup sees the list before or after the edit, not in
    // between.
    TMutexLock lock(m_mutex);
    for (size_t start = lower.find_first_not_of(separators); start != std::string::npos;)
    {
        const size_t end = lower.find_first_of(separators, start);
        // For the last token end is npos; substr then stops at the end of the text, and the next
        // search ends the loop.
        const std::string token = lower.substr(start, end - start);
        // Order counts: "a -* b" with add set leaves just b in the list.
        if (token == "-*")
        {
            m_names.clear();
            emptied = true;
        }
        else if (add)
        {
            m_names.insert(token);
        }
        else
        {
            m_names.erase(token);
        }
        start = lower.find_first_not_of(separators, end);
    }
    return emptied;
}

bool TExcludedAssets::Contains(const TString& name) const
{
    const std::string lower = Lower(name);
    TMutexLock lock(m_mutex);
    return m_names.count(lower) > 0;
}

bool ParseExcludedList(const TString& text, bool add)
{
    return TExcludedAssets::Instance().Parse(text, add);
}

bool IsNotExcluded(const TString& name)
{
    return !TExcludedAssets::Instance().Contains(name);
}

} // namespace HV50
