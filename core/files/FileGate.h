#pragma once

#include "core/base/TString.h"
#include "core/files/DataFolders.h"
#include "core/files/TFileLocation.h"

// The one check between a name and the file it opens. Names reach the engine from scripts,
// window description tables, level and animation files: every one of them is resolved by the
// file layer, which asks the gate about the file on disk it would open. Once the gate is armed,
// that file (every link followed) must be a regular file inside the program's folders, or, for a
// "user:" name, inside the player folder ("common:" and "desktop:" names reach nothing). A refused
// name answers as a missing one does.

namespace HV50
{

// The folders the gate lets names reach; each is resolved (links followed, as far as it exists)
// when armed. An empty folder lets nothing in.
struct TFileGateRoots
{
    TString programFolder;
    TString assetsFolder;
    TString playerFolder;
};

// The game arms the gate at start; tests arm it with their own folders. Until then every name
// passes, as tools and tests working on folders of their own need.
void ArmFileGate(const TFileGateRoots& roots);
void DisarmFileGate();

// Arms the gate for the game: the program folder (setting "programdir", else the current
// folder), its "assets" folder and the player folder.
void ArmFileGateForGame(const TDataFolders& folders);

// The location to open for a name that resolved to the location, or no location when the gate
// refuses it (logged). Memory blocks and archive entries pass: only the engine registers and
// mounts them. A disk location comes back as the path with its links resolved, so the open does
// not follow a link the check did not see. With mustExist the file must exist; else (a file to
// write) it may be missing, but not a dangling link, and when it exists it must be regular.
TFileLocation GateLocation(const TString& name, const TFileLocation& location, bool mustExist);

// True when the path is a link that, followed, leads out of the folder root (also resolved) or
// nowhere: the file index follows no such link out of the folder it scans.
bool LinksOutside(const TString& path, const TString& root);

// While one lives on a thread, the names opened there are ones the engine's own code made (the
// string files it finds in the data folders, a test's own pictures), and the gate lets them by.
// Nothing a script or a data file names may be opened inside one.
class TEngineOwnedNames
{
public:
    TEngineOwnedNames();
    ~TEngineOwnedNames();
    TEngineOwnedNames(const TEngineOwnedNames&) = delete;
    TEngineOwnedNames& operator=(const TEngineOwnedNames&) = delete;
};

} // namespace HV50
