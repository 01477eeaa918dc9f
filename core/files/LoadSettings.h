#pragma once

#include "core/base/TString.h"

namespace HV50
{

// The engine's pre-initialisation, called by the game before anything else: numbers the calling
// thread as the main thread, records the program paths and moves into the program folder
// (SetupProgramPaths), then stores every child element of the root of "::assets/settings.xml"
// as a setting: the element's name is the setting's name, its text the value (empty without
// text). Attributes, comments and text between elements are ignored. A missing or malformed file
// leaves the settings as they are; the reason goes to the log and to stderr.
void LoadSettings();

// Stores the settings of one settings file as above; false (logged, and on stderr) when it cannot
// be read or parsed.
bool LoadSettingsFile(const TString& name);

} // namespace HV50
