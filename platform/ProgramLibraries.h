#pragma once

// The optional native libraries the engine looks for beside the executable. They are code, so
// they are loaded only from the program folder (the executable's own folder), never through the
// library search path or from a data folder. Once loaded they stay loaded for the whole run.

#include "compat/SharedLibrary.h"

namespace HV50
{

// The test hook "kvHarness.so": when it exports "TestHook", calls it with the address of the
// command-line pointer, so that it can replace the command line before the engine reads it.
// A missing library or export is skipped silently.
void LoadTestHook(char** commandLine);

// The locale collation "kvlocale.so" (or "assets/kvlocale.so"): when it exports "kvCollate",
// every text comparison goes through it from then on. Call it before anything compares text
// (before the settings are loaded), so that no sorted container changes its order midway.
void LoadLocaleLibrary();

// The module of that file name in the program folder, opened; not open when it does not load
// (its error tells why, and is empty when the program's own path cannot be read).
SharedLibrary OpenProgramModule(const char* name);

} // namespace HV50
