#pragma once

#include "core/ui/TInputEvent.h"

namespace HV50
{

// The game's callbacks.
using TInitCallback = bool (*)(const char* commandLine);     // false ends the program at once
using TMessageCallback = bool (*)(const TInputEvent* event); // false quits
using TDrawCallback = void (*)();
using TUpdateCallback = void (*)(float elapsedSeconds);
using TShutdownCallback = void (*)();

// The engine's entry, called once by the game after it loaded the settings (LoadSettings) and
// wrote its identity settings. Reads the command line, builds the platform, loads the game-state
// plug-ins, calls init (which applies the first display mode and so opens the window), runs the
// main loop and shuts everything down in order. Returns the process exit code: the main loop's
// (the code given to TPlatform::Exit), 0 after a false init, -1 for a host window handle of 0.
// A second copy of the program started without "--multiple" or "-wnd=" exits the process with 0.
int EngineMain(char* commandLine, TInitCallback init, TMessageCallback message, TDrawCallback draw,
               TUpdateCallback update, TShutdownCallback shutdown, bool allowMultiple);

} // namespace HV50
