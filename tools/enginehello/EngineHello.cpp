// Starts the engine the way a game does: load the settings, write the game's identity, hand the
// engine five callbacks. The game opens a 1024 x 768 window and clears it every frame.
//
// For runs without a player, "options=quitframes=<n>&quitcode=<c>" on the command line ends the
// program after n frames with exit code c.
#include "compat/D3DDevice.h"
#include "compat/DeviceFramework.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/LoadSettings.h"
#include "platform/EngineMain.h"
#include "platform/ProgramLibraries.h"
#include "platform/TPlatform.h"

#include <string>

namespace
{

using namespace HV50;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr D3DCOLOR kBackground = 0xff203040;

int gFrames = 0;

bool Init(const char* /*commandLine*/)
{
    Log("EngineHello: init");
    TPlatform::GetInstance()->SetDisplayMode(kWidth, kHeight, false, false, 0);
    return true;
}

// A close request reaches the game as a script tick; with no script to ask, the game ends.
bool Message(const TInputEvent* event)
{
    if (event->type == TInputEvent::kScriptTick)
        TPlatform::Exit(0);
    return true;
}

void Draw()
{
    if (D3DDevice* device = DeviceFramework::Instance().GetDevice())
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
}

void Update(float /*elapsedSeconds*/)
{
    ++gFrames;
    const int quitFrames = GetSetting("quitframes").ToInt();
    if (quitFrames > 0 && gFrames == quitFrames)
    {
        Log(TString::Printf("EngineHello: %d frames", gFrames));
        TPlatform::Exit(GetSetting("quitcode").ToInt());
    }
}

void Shutdown()
{
    Log("EngineHello: shutdown");
}

std::string JoinArguments(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return commandLine;
}

} // namespace

int main(int argc, char** argv)
{
    LoadLocaleLibrary();
    LoadSettings();
    SetSetting("gamename", "Engine Hello");
    SetSetting("internalname", "EngineHello");
    SetSetting("windowtitle", "Engine Hello");
    std::string commandLine = JoinArguments(argc, argv);
    return EngineMain(commandLine.data(), &Init, &Message, &Draw, &Update, &Shutdown, false);
}
