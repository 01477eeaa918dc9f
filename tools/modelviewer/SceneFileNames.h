#pragma once

#include "core/base/TString.h"

#include <cstdint>
#include <string>
#include <vector>

// Which scene files the model viewer shows, and what it says about one that shows nothing.

namespace HV50
{

// The scene files named as plain arguments on the command line (words that are neither switches
// nor "options="), each as a system path ("::" and the absolute path, relative ones taken from the
// current folder). Read them before the program moves into its own folder.
std::vector<TString> SceneFilesOfArguments(int argc, char** argv);

// The comma-separated names of the "models" setting: asset names, or absolute system paths.
std::vector<TString> SceneFilesOfSetting(const TString& names);

// The size of the log file: the mark from which LogLinesSince reads; 0 without one.
std::uintmax_t LogMark();

// The messages the log gained since the mark, without their times, joined by "; ".
std::string LogLinesSince(std::uintmax_t mark);

// Why a scene file that showed nothing did so, when the engine logged no reason: the file is
// missing, or it holds nothing (loaded) or is not a scene file (not loaded).
std::string UnloggedReason(const TString& name, bool loaded);

} // namespace HV50
