#pragma once

#include "core/base/TString.h"

#include <cstring>
#include <set>

// Asset names: a path, then an optional sub-asset selector from the first "<", then an optional
// option list from the first "?" to the end. Option words are separated by "," (a later "?"
// separates too). The option list stays part of the name an asset is registered under, so one
// file with other options is another asset.

namespace HV50
{

// Exact, case-sensitive byte order, whatever collation TString comparison uses.
struct TAssetNameOrder
{
    bool operator()(const TString& a, const TString& b) const { return std::strcmp(a.c_str(), b.c_str()) < 0; }
};

using TAssetOptionSet = std::set<TString, TAssetNameOrder>;

// The name up to its first "?".
TString StripAssetOptions(const TString& name);

// The words after the first "?", split at every "," or "?"; empty words are left out.
TAssetOptionSet SplitAssetOptions(const TString& name);

// "?" and the words in ascending order joined by ","; empty for no words.
TString JoinAssetOptions(const TAssetOptionSet& words);

// The name without options followed by the union (or the difference) of its options and the
// words, given as a bare list separated by ",". No "?" remains when no option does.
TString AddAssetOptions(const TString& name, const TString& words);
TString RemoveAssetOptions(const TString& name, const TString& words);

// The text after the last "." of the name's last path element; empty when it has none.
TString AssetExtension(const TString& fileName);

// The name cut before the last "." of its last path element; unchanged when it has none.
TString StripAssetExtension(const TString& name);

// The name when that file exists, else the first of name + ".xml", ".anm", ".jpg", ".jp2",
// ".png", ".spx", ".ogg", ".mesh", ".lua", ".q3d", ".dae", ".pvr" that exists; empty when none.
TString FindAssetFile(const TString& name);

} // namespace HV50
