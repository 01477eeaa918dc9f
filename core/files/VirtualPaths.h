#pragma once

#include "core/base/TString.h"
#include "core/files/DataFolders.h"
#include "core/files/TFileLocation.h"

#include <string_view>

// Engine paths and how they resolve:
//   images/logo.png        a name relative to the asset folder, found in the file index (any
//                          letter case; the location keeps the case found on disk)
//   assets/images/logo.png the same name behind "assets/" (or "assets\")
//   user:saves/a.xml       below the player data folder; "common:" the shared data folder,
//                          "desktop:" the desktop. Names that climb out of their folder ("..",
//                          an absolute rest) are refused with a log line.
//   ::/tmp/x.txt           a plain system path, used exactly as given
// plus the names of registered memory blocks and of entries of mounted archives. Names the
// index does not hold do not resolve, nor names the file gate refuses (FileGate.h).

namespace HV50
{

// The data-folder roots "user:", "common:" and "desktop:" resolve below; each a system path
// without a trailing "/". An empty root resolves nothing and is not scanned.
void SetFolderRoots(const TDataFolders& roots);
TDataFolders GetFolderRoots();

// The location of an engine path, as the file gate lets it be opened; no location when it does
// not resolve or the gate refuses it; either way errno is left as it was. With check set, names
// on the excluded-asset list fail, data-folder names must name an existing file that is
// readable and writable, and "::" paths must be readable. A data-folder name that resolves is
// recorded in the file index.
TFileLocation ResolveLocation(const TString& name, bool check);

// ResolveLocation as text (TFileLocation::ToText): a system path for files on disk; empty when
// the name does not resolve.
TString ResolvePath(const TString& name, bool check);

// True when the name resolves with the check.
bool FileExists(const TString& name);

// The name without its leading "assets/" (or "assets\") steps, in any letter case: the name the
// file layer resolves in their place.
std::string_view WithoutAssetPrefixes(std::string_view name);

// True when a relative path would climb out of the folder it is taken in: it is absolute or has
// a ".." step ("\" counts as a separator too).
bool ClimbsOut(std::string_view path);

} // namespace HV50
