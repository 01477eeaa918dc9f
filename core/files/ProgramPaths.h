#pragma once

#include "core/base/TString.h"

namespace HV50
{

// Records where the program runs from and moves into its folder, so that "::assets/..." is found
// next to the executable whatever folder the program was started in. Sets:
//   "exepath"     the executable's path (from /proc/self/exe)
//   "programdir"  its folder, with a trailing "/"
//   "startupdir"  the current folder before the move
// Returns false (and logs) when the executable's path cannot be read; the settings stay unset.
bool SetupProgramPaths();

// The program's version as "major.minor.patch.tweak" (missing parts are 0), from the build.
TString GetProgramVersion();

// The absolute form of a path, with "." and ".." steps and repeated "/" folded away; relative
// paths are taken from the current folder. The path need not exist. Empty for an empty path.
TString GetFullPath(const TString& path);

} // namespace HV50
