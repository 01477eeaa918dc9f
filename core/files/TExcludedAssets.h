#pragma once

#include "core/base/TMutex.h"
#include "core/base/TString.h"

#include <set>
#include <string>

namespace HV50
{

// The names kept out of the file index and out of lookups that ask for the check, read at
// start-up from "final.txt" (or "glimmark.txt" in Glimmark mode). Names are lower-case.
class TExcludedAssets
{
public:
    static TExcludedAssets& Instance();

    // Splits the text at blanks, tabs and line ends. Each lower-cased token is added (add set)
    // or removed; the token "-*" empties the list. True when a "-*" was seen.
    bool Parse(const TString& text, bool add);

    bool Contains(const TString& name) const;

private:
    TExcludedAssets() = default;

    mutable TMutex m_mutex;
    std::set<std::string> m_names;
};

bool ParseExcludedList(const TString& text, bool add);

// True when the name (in any letter case) is not on the excluded-asset list.
bool IsNotExcluded(const TString& name);

} // namespace HV50
