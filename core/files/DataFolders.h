#pragma once

#include "core/base/TString.h"

// The per-user folders the engine keeps its data in, found the XDG way:
//   player folder  $XDG_DATA_HOME/<publisher>/<game>   (XDG_DATA_HOME defaults to ~/.local/share)
//   shared folder  $XDG_DATA_HOME/<publisher>/common
//   desktop        XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop
// The publisher part is the setting "publisher", "Korvane" when that setting does not exist, and
// left out when it is empty. Pointing XDG_DATA_HOME (or HOME) at another folder moves them all.

namespace HV50
{

// The three data-folder roots, each a system path without a trailing "/".
struct TDataFolders
{
    TString playerFolder;
    TString sharedFolder;
    TString desktopFolder;
};

// The player folder (common false) or the shared folder (common true) of the game, with a
// trailing "/", created with its publisher folder when missing. Empty when no data root can be
// found or the publisher or game name is not a plain folder name.
TString GetPublisherDataFolder(bool common, const TString& gameName);

// Where the game's log goes when the player folder cannot hold it: $XDG_STATE_HOME/<game>
// (default ~/.local/state/<game>), created when missing, without a trailing "/". Empty when no
// state root can be found or the game name is not a plain folder name.
TString GetStateFolder(const TString& gameName);

// The user's desktop folder with a trailing "/"; empty when it does not exist (it is never
// created here).
TString GetDesktopFolder();

// Start-up: finds the data folders and applies the working-folder switch.
//   - Not hosted, or "-pq=" on the command line: the player, shared and desktop folders as above;
//     an empty shared or desktop folder falls back to the player folder.
//   - Hosted without "-pq=": all three are the program folder (setting "programdir") and
//     nothing is created.
//   - "-wd=<folder>" (or "-wd=\"<folder with blanks>\"") on the command line: logs
//     "Switching current directory to: <folder>" and makes it the current folder.
//   - Sets "userdata", "commondata" and "workingdir" (the asset folder, program folder +
//     "assets/").
TDataFolders SetWorkingDirectories(const TString& gameName, const TString& commandLine, bool hosted);

} // namespace HV50
