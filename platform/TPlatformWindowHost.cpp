/*
 * Passes the window manager's requests on to the platform, and ties the manager, a new window
 * script and the game-state store together in Connect. Most requests go through the current
 * platform instance, fetched on each call; exit, key names and the clipboard use static platform
 * functions and need no instance here.
 */
#include "platform/TPlatformWindowHost.h"

#include "core/assets/TAssetManager.h"
#include "core/state/TGameState.h"
#include "core/ui/TWindowScript.h"
#include "platform/TPlatform.h"

namespace HV50
{
namespace
{

TPlatform& Platform()
{
    return *TPlatform::GetInstance();
}

} // namespace

void TPlatformWindowHost::Connect(TWindowManager& manager)
{
    // Stateless: one host serves every window manager of the process.
    static TPlatformWindowHost host;
    // The host is set first, so it is already in place when the script is attached.
    manager.SetHost(&host);
    auto* script = new TWindowScript();
    manager.Attach(script);
    // The game-state store's globals live in the window script's state.
    TGameState::AttachScript(TScript::MainStateOf(script->GetState()));
}

TTaskList& TPlatformWindowHost::GetMainTaskList()
{
    // The task list is dereferenced untested, so the platform must have created it before the
    // manager asks.
    return *Platform().GetTaskList();
}

bool TPlatformWindowHost::IsDeviceValid()
{
    return Platform().IsDeviceValid();
}

std::uint32_t TPlatformWindowHost::GetTimer()
{
    return Platform().GetTimer();
}

int TPlatformWindowHost::GetMouseMode()
{
    // The mouse mode is the platform's view mode; TWindowProcedure treats the value 1 as the mode
    // that holds the pointer at the view centre.
    return Platform().GetViewMode();
}

void TPlatformWindowHost::ServiceLoader()
{
    // Without an asset manager there is nothing to load, and the call does nothing.
    if (TAssetManager* assets = Platform().GetAssetManager())
        assets->ServiceLoader();
}

void TPlatformWindowHost::Exit(int exitCode)
{
    TPlatform::Exit(exitCode);
}

TString TPlatformWindowHost::GetKeyName(int keyCode)
{
    return TPlatform::GetKeyName(keyCode);
}

bool TPlatformWindowHost::OpenUrl(const TString& address)
{
    return Platform().OpenUrl(address);
}

int TPlatformWindowHost::RandRange(int a, int b)
{
    return Platform().RandRange(a, b);
}

float TPlatformWindowHost::RandFloat()
{
    return Platform().RandFloat();
}

bool TPlatformWindowHost::StringToClipboard(const TString& text)
{
    return TPlatform::StringToClipboard(text);
}

TString TPlatformWindowHost::GetClipboardString()
{
    return TPlatform::GetClipboardString();
}

TStringTable* TPlatformWindowHost::GetStringTable()
{
    return Platform().GetStringTable();
}

void TPlatformWindowHost::GetDisplayMode(int& width, int& height)
{
    // Just the size is wanted; the null arguments stand for the details not asked for.
    Platform().GetDisplayMode(&width, &height, nullptr, nullptr, nullptr);
}

} // namespace HV50
