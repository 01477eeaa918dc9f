#include "platform/EngineMain.h"

#include "compat/CompatLog.h"
#include "compat/DeviceFramework.h"
#include "compat/TerminationSignals.h"
#include "compat/Window.h"
#include "core/assets/TLoader.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/DataFolders.h"
#include "core/files/TFileIndex.h"
#include "core/model3d/ProtobufRuntime.h"
#include "core/render/DeviceLock.h"
#include "core/render/TRenderer.h"
#include "core/sound/TSoundManager.h"
#include "core/state/PortalHost.h"
#include "core/state/TDllGameState.h"
#include "core/state/TGameState.h"
#include "core/ui/TScriptTimeBudget.h"
#include "core/ui/TWindowManager.h"
#include "platform/PlatformLifetime.h"
#include "platform/ProgramLibraries.h"
#include "platform/TCommandLine.h"
#include "platform/TPlatformData.h"
#include "platform/TPlatformGameStateHost.h"
#include "platform/TPlatformTimer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace HV50
{

namespace
{

// Seeds the standard random generator from the clock, then builds the platform data.
std::unique_ptr<TPlatformData> CreatePlatformData(const char* commandLine, bool allowMultiple)
{
    std::srand((TPlatformTimer::SystemMilliseconds() * 8627u) % 104729u);
    return std::make_unique<TPlatformData>(commandLine, allowMultiple);
}

// Every ".kvmod" library at the top level of the file index becomes a game-state handler;
// "glimmark.kvmod" is the metrics module, which is never loaded this way.
void LoadGamePlugins()
{
    TString name;
    while (NextIndexedFile(TString(), name, false))
    {
        if (name == "glimmark.kvmod" || name.Find(".kvmod") < 0)
            continue;
        auto handler = std::make_unique<TDllGameState>();
        if (handler->LoadPlugin(name))
            TGameState::AddHandler(handler.release());
    }
}

void StoreOptions(const TCommandLine& commandLine)
{
    for (const auto& [name, value] : commandLine.GetOptions())
        SetSetting(name, value);
}

void LogCompatLine(const char* line)
{
    Log(line);
}

// The log goes into the player folder. When that cannot hold it (no home folder, a refused
// publisher name, a read-only folder) it goes into the game's state folder, and failing that to
// stderr: never anywhere else.
void OpenLog(const TString& playerFolder, const TString& gameName)
{
    if (InitLog(playerFolder.c_str()))
        return;
    const TString stateFolder = GetStateFolder(gameName);
    if (InitLog(stateFolder.c_str()))
    {
        LogError(TString::Printf("Log: the player folder \"%s\" cannot hold the log; it is %s",
                                 playerFolder.c_str(), GetLogPath().c_str()));
        return;
    }
    LogToStandardError();
    Log("Log: no folder can hold the log; it goes to stderr only");
}

// Without a display SDL falls back to a driver that draws into memory, and the program would run
// with a window nobody sees. So unless a driver is named on purpose (SDL_VIDEODRIVER=offscreen
// for headless runs), an X or Wayland display is required, and SDL must reach it.
bool CheckDisplay()
{
    const auto isSet = [](const char* name)
    {
        const char* value = std::getenv(name);
        return value && *value;
    };
    const bool driverNamed = isSet("SDL_VIDEODRIVER");
    std::string reason;
    if (!driverNamed && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
        reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    else if (!Window::StartVideo(&reason))
        reason = "the video system cannot start: " + reason;
    else if (const std::string driver = Window::GetVideoDriver();
             !driverNamed && (driver == "offscreen" || driver == "dummy"))
        reason =
            "the display cannot be reached; SDL fell back to its " + driver + " driver, which shows nothing";
    else
        return true;
    LogError(TString::Printf("No display: %s. Start the program on a desktop (or under Xvfb), or set "
                             "SDL_VIDEODRIVER=offscreen for a run without a window.",
                             reason.c_str()));
    return false;
}

} // namespace

int EngineMain(char* commandLineText, TInitCallback init, TMessageCallback message, TDrawCallback draw,
               TUpdateCallback update, TShutdownCallback shutdown, bool allowMultiple)
{
    VerifyProtobufRuntime();
    LoadTestHook(&commandLineText);
    const TCommandLine commandLine(commandLineText);
    if (commandLine.Has("--help"))
    {
        std::fputs(TCommandLine::GetHelpText().c_str(), stdout);
        return 0;
    }
    // The program's main may have caught them already; a request that came meanwhile stays.
    CatchTerminationSignals();
    // Whatever the main thread is doing then, a request ends the process in time, and so does
    // every shutdown, also a normal quit's.
    WatchTerminationDeadline();
    // Named before anything else, also when a second copy is about to hand over and exit; the log
    // keeps the lines until it opens.
    for (const TString& word : commandLine.GetUnknownSwitches())
        LogError(TString::Printf("Unknown switch ignored: %s (--help lists the switches)", word.c_str()));
    const bool hostWindow = commandLine.Has("-wnd=");
    const bool cheat = commandLine.Has("--cheat");
    allowMultiple = allowMultiple || hostWindow || commandLine.Has("--multiple");

    std::unique_ptr<TPlatformData> data = CreatePlatformData(commandLineText, allowMultiple);
    data->SetCallbacks(draw, update, message, shutdown);

    if (hostWindow)
    {
        data->SetHosted(true);
        SetSetting("activex", "1");
        // No window of another program can be checked here; only a null handle is refused.
        if (commandLine.GetHostWindow() == 0)
        {
            LogError("-wnd= names no host window: the handle must be a hexadecimal number other than 0");
            return -1;
        }
    }
    if (commandLine.Has("--axtest"))
    {
        data->SetAxTest(true);
        data->SetHosted(true);
    }

    // The store is made once the platform exists; the portal handlers come first in its list.
    TPlatformGameStateHost gameStateHost(commandLine.Has("--axtest"));
    TGameState::SetHost(&gameStateHost);
    TGameState::AllowNewInstance();
    if (commandLine.Has("-msn"))
        InitMsnPortal();
    if (commandLine.Has("-zylom"))
        InitZylomPortal();
    if (commandLine.Has("-aol"))
        InitAolPortal();

    const bool hosted = data->IsHosted();
    const TDataFolders folders = SetWorkingDirectories(data->GetGameName(), commandLineText, hosted);
    data->SetDataFolders(folders.playerFolder, folders.sharedFolder, folders.desktopFolder);
    // One copy per player folder, decided before this copy writes anything there.
    data->EnforceSingleInstance();
    if (!hosted || commandLine.Has("-pq="))
        OpenLog(folders.playerFolder, data->GetGameName());
    else
        InitLog(nullptr);             // a hosted game keeps no log
    SetCompatLogSink(&LogCompatLine); // the stand-in layer's lines go to the log from now on
    SetCompatLastLineSink(&LogLastLine);
    if (!CheckDisplay())
        return 1;

    const bool axTest = data->IsAxTest();
    TPlatformData& platformData = *data;
    CreatePlatform(std::move(data), folders);
    if (axTest)
        SetSetting("activex", "1");

    TRenderer::GetInstance();
    // The loader creates textures under the renderer's device lock and loads nothing without a device.
    TLoader::SetDeviceLock(GetDeviceLock());
    TLoader::SetNullRendererCheck([] { return TRenderer::GetInstance().GetOption("gfxnull") == "1"; });
    new TSoundManager(); // owned by the platform from now on; deleted in DestroyPlatform
    if (commandLine.Has("-pq="))
        InitMsnPortal(); // after the metrics handler; a no-op when "-msn" already added it

    // The game's internal name, not its folder: moving the game keeps its preferences.
    SetSetting("installkey", platformData.GetInternalName());
    SetSetting("startupdir", platformData.GetStartupFolder());
    if (cheat)
        SetSetting("cheatcode", commandLine.GetCheatCode());
    StoreOptions(commandLine);

    LoadGamePlugins();
    TGameState* state = TGameState::Instance();
    state->SetState("cmdline", commandLineText);
    state->SetState("commondatadir", platformData.GetSharedDataFolder());
    state->SetState("userdatadir", platformData.GetPlayerDataFolder());

    DeviceFramework& framework = DeviceFramework::Instance();
    platformData.RegisterCallbacks(framework);
    framework.SetCursorSettings(true, true);

    // The game's starting scripts have a frame's script time of their own, whatever a game run
    // before in this process left of its last frame.
    TScriptTimeBudget::BeginFrame();
    if (init && init(commandLineText))
    {
        TRenderer& renderer = TRenderer::GetInstance();
        renderer.PushViewport(renderer.GetViewport());
        framework.MainLoop(); // its end sets "shutdown" before the device goes
        if (TSoundManager* sound = TSoundManager::GetInstance())
            sound->BeginClosingOutput();
    }
    else
    {
        Log("kvInit returned FALSE: going to immediate shutdown.");
    }

    MarkShutdownBegun(); // the main loop marked it as it ended; a false init did not run it
    if (shutdown)
        shutdown();
    if (TWindowManager* windowManager = platformData.GetWindowManager())
        windowManager->Shutdown();
    TGameState::DestroyInstance();
    DestroyPlatform();
    ShutdownProtobufRuntime();
    ForgetTerminationSignal();
    return framework.GetExitCode();
}

} // namespace HV50
