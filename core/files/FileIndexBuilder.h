#pragma once

#include "core/base/TString.h"

namespace HV50
{

// Builds the file index at start-up:
//   1. registers the built-in pointer image;
//   2. reads the excluded-asset list, "final.txt" ("glimmark.txt" when the setting "glimmark"
//      is true), when it is shorter than 100,000 bytes;
//   3. scans the asset folder with its archives;
//   4. unless the game runs hosted (setting "activex" is "1"), scans the player data folder as
//      "user:" and the shared data folder as "common:" (see SetFolderRoots).
// The asset folder and the list lie in the program folder (setting "programdir", where the
// settings file was read), so that a later change of the current folder moves neither; without
// that setting they are taken from the current folder.
void BuildFileIndex();

// Indexes one folder tree: every file under keyPrefix + its lower-cased path below the folder
// (the location keeps the path's letter case). With an empty key prefix (the asset folder) the
// folder's archives are mounted first, so loose files win over archive entries. Names on the
// excluded-asset list, ".svn" and ".cvs" folders and links that lead out of the folder (links
// followed) are skipped. Of entries whose names differ only
// in letter case, the first in byte order wins and the others are logged.
void ScanFolder(const TString& folder, const TString& keyPrefix);

} // namespace HV50
