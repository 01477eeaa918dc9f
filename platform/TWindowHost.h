#pragma once

#include "compat/WinMessages.h"
#include "core/ui/TInputEvent.h"

namespace HV50
{

// What the window procedure needs from the rest of the platform: the game's event callback, the
// display and pointer state, the renderer's debug overlay, the game-state store and the main
// window's pointer services. The platform data provides it; tests provide a recording one.
class TWindowHost
{
public:
    virtual ~TWindowHost() = default;

    // Whether the platform object exists; before it does, messages are left alone.
    virtual bool IsPlatformReady() = 0;
    // The game's message callback's answer; false when there is no callback or no window manager.
    virtual bool DispatchInputEvent(const TInputEvent& event) = 0;

    // The pointer in game-view coordinates.
    virtual void GetCursorPosition(int& x, int& y) = 0;
    virtual int GetViewMode() = 0;
    // Mouse mode 1: the view centre in game-view coordinates, and moving the pointer there.
    virtual void GetViewCentre(int& x, int& y) = 0;
    virtual void MoveCursorToCentre() = 0;

    virtual void SetActive(bool active) = 0;
    // The window script's close hook, when a script is attached.
    virtual void OnQuitRequest() = 0;
    virtual void ShowDeviceCursor() = 0;
    virtual bool IsFullScreen() = 0;
    virtual bool SetFullScreen(bool fullScreen) = 0;
    virtual bool FitsWindowed() = 0;
    virtual void ToggleDebugInfo() = 0;

    // While a movie takes the input, clicks and wheel turns are left alone.
    virtual bool IsMovieInput() = 0;
    // Run inside a host window ("-wnd=" or "--axtest"), and with the host switch "-pq=".
    virtual bool IsHosted() = 0;
    virtual bool HasHostSwitch() = 0;
    // Stores the value under "windowmessage" in the game-state store; false without a store.
    virtual bool SetWindowMessage(int value) = 0;

    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual void TrackMouseEvent(UINT flags) = 0;
};

} // namespace HV50
