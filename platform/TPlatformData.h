#pragma once

#include "compat/D3DTypes.h"
#include "compat/DeviceFramework.h"
#include "compat/SingleInstanceLock.h"
#include "core/base/TPoint.h"
#include "core/base/TRandom.h"
#include "core/base/TString.h"
#include "core/ui/TTaskList.h"
#include "platform/TPlatformTimer.h"
#include "platform/TWindowHost.h"
#include "platform/TWindowProcedure.h"

#include <memory>

namespace HV50
{

class TAssetManager;
class TStringTable;
class TTexture;
class TWindowManager;

// The desktop side of the platform layer; one per process, reached through TPlatform. It owns the
// window manager, the asset manager, the string table, the engine's task list and random
// generator, keeps the game's callbacks and the display state (requested and back-buffer size,
// full screen, letterbox, mouse mode), the cursor and the timer, and answers the device
// framework's callbacks: it creates the main window and the device when the game applies a
// display mode and keeps device, renderer, textures and sound consistent across device loss,
// activation changes and display changes. Main thread only, except GetTimer.
class TPlatformData : public TWindowHost
{
public:
    using DrawCallback = void (*)();
    using UpdateCallback = void (*)(float elapsedSeconds);
    using MessageCallback = bool (*)(const TInputEvent* event);
    using ShutdownCallback = void (*)();

    // Stores the command line for the switch tests, and whether more than one copy may run on one
    // player folder (see EnforceSingleInstance).
    TPlatformData(const TString& commandLine, bool allowMultiple);
    ~TPlatformData() override;
    TPlatformData(const TPlatformData&) = delete;
    TPlatformData& operator=(const TPlatformData&) = delete;

    // The file the single-instance lock takes in a player folder.
    static TString InstanceLockPath(const TString& playerFolder);
    // Once the data folders are set: unless more than one copy may run, takes the lock in the
    // player folder; when another copy of the game holds it, asks that copy to come forward and
    // exits with 0. A lock that cannot be taken is logged, and this copy runs without it.
    void EnforceSingleInstance();

    // Registers the frame, device and message callbacks with the device framework; they are
    // removed again when the platform data goes.
    void RegisterCallbacks(DeviceFramework& framework);

    void SetCallbacks(DrawCallback draw, UpdateCallback update, MessageCallback message,
                      ShutdownCallback shutdown);
    ShutdownCallback GetShutdownCallback() const { return m_shutdownCallback; }

    // The raw command line and whether it contains the switch anywhere.
    const TString& GetCommandLine() const { return m_commandLine; }
    bool HasSwitch(const char* name) const;

    void SetHosted(bool hosted) { m_hosted = hosted; }
    void SetAxTest(bool axTest) { m_axTest = axTest; }
    bool IsAxTest() const { return m_axTest; }
    // Writes the view scale; true while hosted, when the game view is scaled by it.
    bool GetHostScale(float& viewScale) const;
    float GetViewScale() const { return m_viewScale; }

    // Display.
    void ApplyDisplayMode(int width, int height, bool fullScreen, bool letterbox, int multisampleLevel);
    bool FitsWindowed(int width, int height) const;
    bool SetLetterbox(bool on);
    bool IsLetterbox() const { return m_letterbox; }
    void GetDisplayMode(int* width, int* height, bool* fullScreen, bool* letterbox,
                        int* multisampleLevel) const;
    int GetRequestedWidth() const { return m_requestedWidth; }
    int GetRequestedHeight() const { return m_requestedHeight; }
    // The top-left of the game view inside a letterboxed back buffer.
    TPoint GetViewOffset() const;

    void SetViewMode(int mode);

    // A null texture shows the built-in pointer.
    void SetCursor(const std::shared_ptr<TTexture>& texture, int hotSpotX, int hotSpotY);
    void ShowCursor(bool visible);
    bool IsCursorVisible() const { return m_cursorVisible; }

    std::uint32_t GetTimer() const { return m_timer.GetTime(); }

    void SetDialogBoxMode(bool on);

    // From now on each device reset calibrates the text rasteriser again.
    void SetTextRasteriserMade() { m_textRasteriserMade = true; }

    void SetSoundSuspended(bool suspended);
    bool IsActive() const { return m_active; }
    bool IsSoundSuspended() const { return m_soundSuspended; }

    // The setting names that act at once: "viewportscale" and the diagnostics switches.
    void OnSettingChanged(const TString& name, const TString& value);

    // Null once taken: the platform's destruction deletes the windows before the renderer and the
    // sound manager their widgets use.
    TWindowManager* GetWindowManager() const { return m_windowManager.get(); }
    std::unique_ptr<TWindowManager> TakeWindowManager();
    TAssetManager* GetAssetManager() const { return m_assetManager.get(); }
    TStringTable* GetStringTable() const { return m_stringTable.get(); }
    TTaskList& GetTaskList() { return m_mainTaskList; }
    TRandom& GetRandom() { return m_random; }
    TWindowProcedure& GetWindowProcedure() { return m_procedure; }

    const TString& GetGameName() const { return m_gameName; }
    const TString& GetVersion() const { return m_version; }
    const TString& GetInternalName() const { return m_internalName; }
    const TString& GetAssetFolder() const { return m_assetFolder; }
    const TString& GetProgramFolder() const { return m_programFolder; }
    const TString& GetStartupFolder() const { return m_startupFolder; }
    void SetDataFolders(const TString& playerFolder, const TString& sharedFolder,
                        const TString& desktopFolder);
    const TString& GetPlayerDataFolder() const { return m_playerDataFolder; }
    const TString& GetSharedDataFolder() const { return m_sharedDataFolder; }
    const TString& GetDesktopFolder() const { return m_desktopFolder; }

    // Device framework callbacks; the context is the platform data.
    static bool IsDeviceAcceptable(const D3DCaps* caps, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                                   bool windowed, void* context);
    static bool ModifyDeviceSettings(DeviceSettings* settings, void* context);
    static D3DResult OnDeviceCreated(D3DDevice* device, void* context);
    static D3DResult OnDeviceReset(D3DDevice* device, void* context);
    static void OnDeviceLost(void* context);
    static void OnDeviceDestroyed(void* context);
    static void OnFrameMove(double time, float elapsedSeconds, void* context);
    static void OnFrameRender(D3DDevice* device, double time, float elapsedSeconds, void* context);
    static LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* noFurtherProcessing,
                           void* context);
    // The framework found the device lost while presenting.
    static void OnDeviceLossNoticed(void* context);
    static void OnBeforeMessage(void* context);
    // The main loop ended: "shutdown" becomes "1" and the window procedure sees WM_CLOSE, before
    // the device goes.
    static void OnLoopEnd(void* context);
    // The sound device's output opens once the first frame is on the screen.
    static void OnFirstFrameShown(void* context);

    // TWindowHost.
    bool IsPlatformReady() override;
    bool DispatchInputEvent(const TInputEvent& event) override;
    void GetCursorPosition(int& x, int& y) override;
    int GetViewMode() override { return m_mouseMode; }
    void GetViewCentre(int& x, int& y) override;
    void MoveCursorToCentre() override;
    void SetActive(bool active) override;
    void OnQuitRequest() override;
    void ShowDeviceCursor() override;
    bool IsFullScreen() override;
    bool SetFullScreen(bool fullScreen) override;
    bool FitsWindowed() override;
    void ToggleDebugInfo() override;
    bool IsMovieInput() override;
    bool IsHosted() override { return m_hosted; }
    bool HasHostSwitch() override;
    bool SetWindowMessage(int value) override;
    void SetCapture() override;
    void ReleaseCapture() override;
    void TrackMouseEvent(UINT flags) override;

private:
    static void UnregisterCallbacks(DeviceFramework& framework);
    // The request for window and device; false when the program cannot go on with a device.
    bool CreateMainWindow(bool fullScreen);
    void CreateDevice(DeviceSettings settings, int multisampleLevel);
    void ApplyMouseMode();
    // Tells the renderer where the game view sits on the back buffer.
    void PublishViewPlacement();
    void MoveCursorTo(int x, int y);
    void UpdateMute();
    void DoDialogBoxMode(bool on);
    bool CheckDevice(D3DDevice* device);
    // Texture storage formats for the current device; false when the device offers none.
    bool SelectTextureFormats();

    D3DResult DeviceCreated();
    D3DResult DeviceReset();
    void DeviceLost();
    void DeviceDestroyed();
    void FrameMove(float elapsedSeconds);
    void FrameRender(D3DDevice* device);

    TString m_commandLine;
    bool m_hosted = false;
    bool m_axTest = false;
    float m_viewScale = 1.0f;
    bool m_cursorVisible = true;
    std::shared_ptr<TTexture> m_cursorTexture;
    int m_cursorHotSpotX = 0;
    int m_cursorHotSpotY = 0;
    bool m_active = true;
    bool m_soundSuspended = false;
    TString m_assetFolder;
    TString m_programFolder;
    bool m_allowMultiple = false;
    TString m_startupFolder;
    TString m_playerDataFolder;
    TString m_sharedDataFolder;
    TString m_desktopFolder;
    TPlatformTimer m_timer;
    std::unique_ptr<TWindowManager> m_windowManager;
    std::unique_ptr<TAssetManager> m_assetManager;
    std::unique_ptr<TStringTable> m_stringTable;
    int m_mouseMode = 0;
    TPoint m_centreInGame;
    TRandom m_random;
    bool m_letterbox = false;
    int m_requestedWidth = 0;
    int m_requestedHeight = 0;
    int m_backBufferWidth = 0;
    int m_backBufferHeight = 0;
    TTaskList m_mainTaskList;
    DrawCallback m_drawCallback = nullptr;
    UpdateCallback m_updateCallback = nullptr;
    MessageCallback m_messageCallback = nullptr;
    ShutdownCallback m_shutdownCallback = nullptr;
    TWindowProcedure m_procedure;
    std::shared_ptr<TTexture> m_systemCursor;
    TString m_gameName;
    TString m_version;
    TString m_internalName;
    SingleInstanceLock m_instanceLock;
    DeviceFramework* m_registeredWith = nullptr;
    bool m_textRasteriserMade = false;
    bool m_soundUpdateDue = false; // the sound manager is updated on every second frame move
};

} // namespace HV50
