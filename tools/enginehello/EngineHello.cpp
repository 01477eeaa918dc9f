// Starts the engine the way a game does: load the settings, write the game's identity, hand the
// engine five callbacks. The game opens a 1024 x 768 window and hands its update, draw and input
// callbacks to the window manager, which runs the demo script "scripts/mainloop.lua": a main
// window of text labels whose texts come from the demo's strings.xml, and Escape to quit.
//
// For runs without a player, "options=quitframes=<n>&quitcode=<c>" on the command line ends the
// program after n frames with exit code c.
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/LoadSettings.h"
#include "core/ui/TScreen.h"
#include "core/ui/TWindowManager.h"
#include "platform/EngineMain.h"
#include "platform/ProgramLibraries.h"
#include "platform/TPlatform.h"
#include "tools/enginehello/TPanelWindow.h"

#include <string>

namespace
{

using namespace HV50;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr char kMainScript[] = "scripts/mainloop.lua";

int gFrames = 0;
bool gScriptRuns = false;

TWindowManager& Windows()
{
    return *TPlatform::GetInstance()->GetWindowManager();
}

bool Init(const char* /*commandLine*/)
{
    Log("EngineHello: init");
    TPlatform::GetInstance()->SetDisplayMode(kWidth, kHeight, false, false, 0);
    TWindow* root = Windows().GetRootWindow();
    if (root && root->IsKindOf(TScreen::ClassId()))
        static_cast<TScreen*>(root)->SetBackgroundColour(TColor(0.125f, 0.19f, 0.25f, 1.0f));
    Windows().RegisterWindowType("Panel", &TPanelWindow::Create);
    gScriptRuns = Windows().RunScriptFile(root, kMainScript);
    if (!gScriptRuns)
        Log(TString::Printf("EngineHello: %s did not start; the window stays empty", kMainScript));
    return true;
}

// A close request reaches the game as a script tick, which the script answers; with no script
// to ask, the game ends.
bool Message(const TInputEvent* event)
{
    Windows().HandleEvent(*event);
    if (event->type == TInputEvent::kScriptTick && !gScriptRuns)
        TPlatform::Exit(0);
    return true;
}

void Draw()
{
    Windows().Render();
}

void Update(float elapsedSeconds)
{
    Windows().Update(elapsedSeconds);
    ++gFrames;
    const int quitFrames = GetSetting("quitframes").ToInt();
    if (quitFrames > 0 && gFrames == quitFrames)
    {
        Log(TString::Printf("EngineHello: %d frames", gFrames));
        TPlatform::Exit(GetSetting("quitcode").ToInt());
    }
}

// Windows and queued messages go while the script they may hold values of still exists.
void Shutdown()
{
    Log("EngineHello: shutdown");
    Windows().Shutdown();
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
