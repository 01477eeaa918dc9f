#include "platform/EngineMain.h"

#include "compat/DeviceFramework.h"
#include "core/assets/TLoader.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/files/DataFolders.h"
#include "core/files/TFileIndex.h"
#include "core/model3d/ProtobufRuntime.h"
#include "core/render/DeviceLock.h"
#include "core/render/TRenderer.h"
#include "core/sound/TSoundManager.h"
#include "core/state/TDllGameState.h"
#include "core/state/TGameState.h"
#include "core/ui/TWindowManager.h"
#include "platform/PlatformLifetime.h"
#include "platform/ProgramLibraries.h"
#include "platform/TCommandLine.h"
#include "platform/TPlatformData.h"
#include "platform/TPlatformTimer.h"

#include <cstdlib>
#include <memory>

namespace HV50
{

namespace
{

// Seeds the standard random generator from the clock, then builds the platform data, which may
// end the process when another copy of the program runs.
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

} // namespace

int EngineMain(char* commandLineText, TInitCallback init, TMessageCallback message, TDrawCallback draw,
               TUpdateCallback update, TShutdownCallback shutdown, bool allowMultiple)
{
    VerifyProtobufRuntime();
    LoadTestHook(&commandLineText);
    const TCommandLine commandLine(commandLineText);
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
            return -1;
    }
    if (commandLine.Has("--axtest"))
    {
        data->SetAxTest(true);
        data->SetHosted(true);
    }

    const bool hosted = data->IsHosted();
    const TDataFolders folders = SetWorkingDirectories(data->GetGameName(), commandLineText, hosted);
    data->SetDataFolders(folders.playerFolder, folders.sharedFolder, folders.desktopFolder);
    if (!hosted || commandLine.Has("-pq="))
        InitLog(folders.playerFolder.c_str());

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

    if (init && init(commandLineText))
    {
        TRenderer& renderer = TRenderer::GetInstance();
        renderer.PushViewport(renderer.GetViewport());
        framework.MainLoop(); // its end sets "shutdown" before the device goes
    }
    else
    {
        Log("kvInit returned FALSE: going to immediate shutdown.");
    }

    if (shutdown)
        shutdown();
    if (TWindowManager* windowManager = platformData.GetWindowManager())
        windowManager->Shutdown();
    TGameState::DestroyInstance();
    DestroyPlatform();
    ShutdownProtobufRuntime();
    return framework.GetExitCode();
}

} // namespace HV50
