// The game's entry: load the settings, write the game's identity over them and hand the engine
// the game's five callbacks.
#include "compat/TerminationSignals.h"
#include "core/files/LoadSettings.h"
#include "game/app/GameCallbacks.h"
#include "game/app/GameStartup.h"
#include "platform/EngineMain.h"
#include "platform/ProgramArguments.h"
#include "platform/ProgramLibraries.h"

#include <string>

int main(int argc, char** argv)
{
    using namespace HV50;
    // Before anything slow, so that a termination request in the first moments is served too.
    CatchTerminationSignals();
    LoadLocaleLibrary();
    LoadSettings();
    SetGameIdentitySettings();
    std::string commandLine = JoinArguments(argc, argv);
    return EngineMain(commandLine.data(), &GameInit, &GameMessage, &GameDraw, &GameUpdate, &GameShutdown,
                      false);
}
