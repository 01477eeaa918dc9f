/*
 * Connects the device framework's callbacks, the window messages and the settings to the renderer,
 * windows, assets and sound. The constructor reads the game's settings and becomes the clock
 * source; RegisterCallbacks then lets the framework drive the object through static functions that
 * get it back from a context pointer. A display-mode change works out the back buffer, opens the
 * window on first use, publishes where the view lies and creates the device, whose lost and reset
 * callbacks unload and reload the assets. Each frame drains the queued input, runs the update
 * callback and then draws.
 */
#include "platform/TPlatformData.h"

#include "compat/D3DDevice.h"
#include "compat/MessageQueue.h"
#include "compat/Window.h"
#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/TClock.h"
#include "core/base/TMutexLock.h"
#include "core/files/ProgramPaths.h"
#include "core/files/TStringTable.h"
#include "core/net/HardwareSpecs.h"
#include "core/base/ReportDxError.h"
#include "core/render/TDxTextureData.h"
#include "core/render/TFontCache.h"
#include "core/render/TKvMiniVecDraw.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"
#include "core/render/TTexture.h"
#include "core/sound/TSoundManager.h"
#include "core/state/PortalPausedTime.h"
#include "core/state/TGameState.h"
#include "core/ui/TScriptTimeBudget.h"
#include "core/ui/TWindow.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"
#include "platform/DisplayGeometry.h"
#include "platform/TPlatform.h"

#include <cstdlib>

namespace HV50
{

namespace
{

// The live platform data, for the clock source that has no context.
TPlatformData* g_platformData = nullptr;

// Gives 0 while no platform data is live, so a late or early reader gets a time instead of a
// crash.
std::uint32_t PlatformTimerNow()
{
    return g_platformData ? g_platformData->GetTimer() : 0;
}

// The clock takes a signed value: from 2,147,483,648 ms on, after about 24.8 days, the same timer
// reads as negative.
std::int32_t PlatformClockNow()
{
    return static_cast<std::int32_t>(PlatformTimerNow());
}

// The context has to be the object that RegisterCallbacks passed; a callback registered with a
// null context must not call this.
TPlatformData& Self(void* context)
{
    return *static_cast<TPlatformData*>(context);
}

// Goes into the error reports together with the line, to tell where a device call failed.
constexpr const char* kSourceName = "platformdata";

// The pixel-shader version logged last, so a change of device shows in the log once.
std::uint32_t g_loggedPixelShaderVersion = 0;
// Tells a logged version of 0 from none logged yet.
bool g_pixelShaderVersionLogged = false;

// A copy still starting up answers once its main loop runs.
constexpr int kShowAnswerWaitMilliseconds = 2000;

// The second copy's one line on stderr before it exits: that a copy runs, and what became of the
// request to bring it forward.
void ReportRunningCopy(SingleInstanceLock::ShowAnswer answer)
{
    const char* outcome = "";
    switch (answer)
    {
    case SingleInstanceLock::ShowAnswer::Shown:
        outcome = "its window was brought forward";
        break;
    case SingleInstanceLock::ShowAnswer::NotShown:
        outcome = "it has no window on a display, so nothing was brought forward";
        break;
    case SingleInstanceLock::ShowAnswer::NoAnswer:
        outcome = "it did not answer the request to come forward (it may still be starting)";
        break;
    case SingleInstanceLock::ShowAnswer::NoHolder:
        outcome = "it could not be asked to come forward";
        break;
    }
    LogError(TString::Printf("Another copy of %s is already running; %s. Start with --multiple to run "
                             "one more.",
                             GetSetting("gamename", "Halvern Application").c_str(), outcome));
}

} // namespace

// The settings have to be loaded before this runs: names, version and folders are read here once,
// and OnSettingChanged does not follow later changes to them. The player, shared and desktop
// folders start as the program folder until SetDataFolders replaces them.
TPlatformData::TPlatformData(const TString& commandLine, bool allowMultiple)
    : m_commandLine(commandLine), m_timer(&TPlatformTimer::SystemMilliseconds, &GetPortalPausedTime),
      m_windowManager(std::make_unique<TWindowManager>()), m_assetManager(std::make_unique<TAssetManager>()),
      m_stringTable(std::make_unique<TStringTable>()), m_procedure(*this)
{
    m_programFolder = GetSetting("programdir", "");
    m_startupFolder = GetSetting("startupdir", "");
    m_allowMultiple = allowMultiple;
    m_assetFolder = m_programFolder + "assets/";
    m_playerDataFolder = m_programFolder;
    m_sharedDataFolder = m_programFolder;
    m_desktopFolder = m_programFolder;
    // The game states its own version, as it states its name; else the engine's build version.
    m_version = GetSetting("version", "");
    if (m_version.IsEmpty())
        m_version = GetProgramVersion();
    m_internalName = GetSetting("internalname", "HalvernGame");
    m_gameName = GetSetting("gamename", "Halvern Application");
    // From here on the clocks read this object, which is why it comes last, when the timer and the
    // other members exist.
    g_platformData = this;
    TClock::SetTimeSource(&PlatformClockNow);
    TRenderer::SetTimer(&PlatformTimerNow);
}

TPlatformData::~TPlatformData()
{
    // Ends the device (its callbacks still find everything in place) and closes the window; then
    // the string table, the asset manager and the glyph tables go, in that order.
    DeviceFramework::Instance().Shutdown();
    // Taken off only now, because Shutdown still calls them; left in place they would hold a
    // pointer to a dead object.
    if (m_registeredWith)
        UnregisterCallbacks(*m_registeredWith);
    // The cursor images are released before the asset manager that loaded the built-in one.
    m_cursorTexture.reset();
    m_systemCursor.reset();
    m_stringTable.reset();
    m_assetManager.reset();
    TFontCache::GetInstance().Clear();
    // Another object may have taken over the clocks since; only the current one hands them back.
    if (g_platformData == this)
    {
        TRenderer::SetTimer(nullptr);
        TClock::SetTimeSource(nullptr);
        g_platformData = nullptr;
    }
}

// One lock file per player folder, so copies that use different folders do not stop each other.
TString TPlatformData::InstanceLockPath(const TString& playerFolder)
{
    return playerFolder + "/running.lock";
}

// Call it after SetDataFolders, since the lock lies in the player folder and the constructor has
// put only the program folder there. A second copy does not return from here: it asks the running
// one to come forward, reports the outcome and exits with code 0.
void TPlatformData::EnforceSingleInstance()
{
    if (m_allowMultiple)
        return;
    if (m_playerDataFolder.IsEmpty())
    {
        LogError("No player folder to keep a second copy of the game from; this copy runs without the check");
        return;
    }
    const std::string path = InstanceLockPath(m_playerDataFolder).c_str();
    // Only HeldElsewhere stops this copy; with any other result the game starts.
    if (m_instanceLock.Acquire(path) == SingleInstanceLock::Result::HeldElsewhere)
    {
        ReportRunningCopy(SingleInstanceLock::AskHolderToShow(path, kShowAnswerWaitMilliseconds));
        std::exit(0);
    }
    // The framework gets a pointer to the member, so this object has to stay alive while the lock
    // is watched.
    DeviceFramework::Instance().WatchInstanceLock(&m_instanceLock);
}

// Callbacks that do not need the object get a null context, the others get this for Self to turn
// back. Each slot filled here also has to be cleared in UnregisterCallbacks, or the framework
// could call into a destroyed object.
void TPlatformData::RegisterCallbacks(DeviceFramework& framework)
{
    framework.SetCallbackDeviceAcceptable(&IsDeviceAcceptable, nullptr);
    framework.SetCallbackDeviceCreated(&OnDeviceCreated, this);
    framework.SetCallbackDeviceReset(&OnDeviceReset, this);
    framework.SetCallbackFrameRender(&OnFrameRender, this);
    framework.SetCallbackDeviceLost(&OnDeviceLost, this);
    framework.SetCallbackDeviceDestroyed(&OnDeviceDestroyed, this);
    framework.SetCallbackMessage(&MsgProc, this);
    framework.SetCallbackFrameMove(&OnFrameMove, this);
    framework.SetCallbackModifyDeviceSettings(&ModifyDeviceSettings, nullptr);
    framework.SetCallbackLossNotice(&OnDeviceLossNoticed, this);
    framework.SetCallbackBeforeMessage(&OnBeforeMessage, this);
    framework.SetCallbackLoopEnd(&OnLoopEnd, this);
    framework.SetCallbackFirstFrameShown(&OnFirstFrameShown, nullptr);
    m_registeredWith = &framework;
}

void TPlatformData::UnregisterCallbacks(DeviceFramework& framework)
{
    framework.SetCallbackDeviceAcceptable(nullptr, nullptr);
    framework.SetCallbackDeviceCreated(nullptr, nullptr);
    framework.SetCallbackDeviceReset(nullptr, nullptr);
    framework.SetCallbackFrameRender(nullptr, nullptr);
    framework.SetCallbackDeviceLost(nullptr, nullptr);
    framework.SetCallbackDeviceDestroyed(nullptr, nullptr);
    framework.SetCallbackMessage(nullptr, nullptr);
    framework.SetCallbackFrameMove(nullptr, nullptr);
    framework.SetCallbackModifyDeviceSettings(nullptr, nullptr);
    framework.SetCallbackLossNotice(nullptr, nullptr);
    framework.SetCallbackBeforeMessage(nullptr, nullptr);
    framework.SetCallbackLoopEnd(nullptr, nullptr);
    framework.SetCallbackFirstFrameShown(nullptr, nullptr);
}

// Leaves m_windowManager null. The input, quit, movie and mouse-mode methods check for that, so
// the windows can be destroyed while this object lives on.
std::unique_ptr<TWindowManager> TPlatformData::TakeWindowManager()
{
    return std::move(m_windowManager);
}

void TPlatformData::SetCallbacks(DrawCallback draw, UpdateCallback update, MessageCallback message,
                                 ShutdownCallback shutdown)
{
    m_drawCallback = draw;
    m_updateCallback = update;
    m_messageCallback = message;
    m_shutdownCallback = shutdown;
}

// A substring search, so the name is found anywhere in the command line, also inside another
// argument.
bool TPlatformData::HasSwitch(const char* name) const
{
    return m_commandLine.Find(name) >= 0;
}

// The scale is written in either case; the result only says whether the game runs hosted.
bool TPlatformData::GetHostScale(float& viewScale) const
{
    viewScale = m_viewScale;
    return m_hosted;
}

void TPlatformData::SetDataFolders(const TString& playerFolder, const TString& sharedFolder,
                                   const TString& desktopFolder)
{
    m_playerDataFolder = playerFolder;
    m_sharedDataFolder = sharedFolder;
    m_desktopFolder = desktopFolder;
}

// Display ---------------------------------------------------------------------------------------

bool TPlatformData::FitsWindowed(int width, int height) const
{
    int desktopWidth = 0;
    int desktopHeight = 0;
    DeviceFramework::Instance().GetDesktopResolution(desktopWidth, desktopHeight);
    return FitsAsFramedWindow(desktopWidth, desktopHeight, width, height);
}

bool TPlatformData::FitsWindowed()
{
    return FitsWindowed(m_requestedWidth, m_requestedHeight);
}

// Two sizes are kept: the requested one is the game's view, the back-buffer one is what the device
// is asked for, and letterbox can make them differ. When no window can be opened the sizes stay
// stored, but no device is made.
void TPlatformData::ApplyDisplayMode(int width, int height, bool fullScreen, bool letterbox,
                                     int multisampleLevel)
{
    DeviceFramework& framework = DeviceFramework::Instance();
    // A window that would not fit the desktop becomes full screen instead.
    if (!fullScreen && !FitsWindowed(width, height))
        fullScreen = true;
    m_requestedWidth = m_backBufferWidth = width;
    m_requestedHeight = m_backBufferHeight = height;
    m_letterbox = letterbox;

    // Only full screen gets bars; in a window the back buffer keeps the game's size even with
    // letterbox on.
    if (fullScreen && letterbox)
    {
        int desktopWidth = 0;
        int desktopHeight = 0;
        framework.GetDesktopResolution(desktopWidth, desktopHeight);
        LetterboxBackBuffer(desktopWidth, desktopHeight, width, height, m_backBufferWidth,
                            m_backBufferHeight);
    }

    if (!framework.GetHWND() && !CreateMainWindow(fullScreen))
        return;

    TRenderer::GetInstance().GetDeviceView().SetScreenSize(width, height);

    DeviceSettings settings = framework.GetDeviceSettings();
    settings.adapterOrdinal = 0;
    settings.backBufferWidth = static_cast<std::uint32_t>(m_backBufferWidth);
    settings.backBufferHeight = static_cast<std::uint32_t>(m_backBufferHeight);
    settings.backBufferCount = 1;
    settings.windowed = !fullScreen;
    // Letterbox keeps the picture's shape (its back buffer has the display's, with bars drawn
    // in); without it the picture is stretched over the display.
    settings.keepShape = letterbox;
    // Full screen waits for the display's refresh in any case, a window only with the setting
    // vsyncwinmode.
    settings.presentationInterval = fullScreen || GetSettingBool("vsyncwinmode")
                                        ? D3DPRESENT_INTERVAL_ONE
                                        : D3DPRESENT_INTERVAL_IMMEDIATE;
    // The reset inside the device change already draws where the new back buffer puts the view.
    PublishViewPlacement();
    CreateDevice(settings, multisampleLevel);

    TRenderer::GetInstance().GetDeviceView().SetScreenSize(width, height);
    // Reads back the size the window really has; the view offset depends on it, so the placement
    // is published a second time.
    m_backBufferWidth = framework.GetWindowWidth();
    m_backBufferHeight = framework.GetWindowHeight();
    PublishViewPlacement();
    // Timer 0 sends the window a WM_TIMER about every 250 ms, four a second.
    SetTimer(framework.GetHWND(), 0, 250);
    // The pointer's place depends on the new size and offset, so a held pointer is centred again.
    ApplyMouseMode();
}

// Made at the back buffer's size, so that it opens centred at the size it keeps.
bool TPlatformData::CreateMainWindow(bool fullScreen)
{
    if (DeviceFramework::Instance().CreateWindow(GetSetting("windowtitle", "Halvern Application").c_str(),
                                                 nullptr, m_backBufferWidth, m_backBufferHeight, fullScreen))
        return true;
    // Without a window there is nothing to run: the loop ends at once.
    LogError("Cannot open the game window; the log says why.");
    PostQuitMessage(-1);
    return false;
}

// Lowers the multisample level by two until the device comes up with exactly the type asked for;
// at 0 or below the last attempt stands, whatever its result. Level 6 tries 6, 4, 2 and 0. A level
// outside 2, 4 and 6, such as 5, asks for type 0 and is done at once when that succeeds.
void TPlatformData::CreateDevice(DeviceSettings settings, int multisampleLevel)
{
    DeviceFramework& framework = DeviceFramework::Instance();
    int level = multisampleLevel;
    for (;;)
    {
        const std::uint32_t type =
            level == 2 || level == 4 || level == 6 ? static_cast<std::uint32_t>(level) : 0;
        settings.multiSampleType = type;
        const D3DResult result = framework.CreateDeviceFromSettings(settings);
        if ((result == D3D_OK && framework.GetDeviceSettings().multiSampleType == type) || level <= 0)
            break;
        level -= 2;
    }
}

void TPlatformData::GetDisplayMode(int* width, int* height, bool* fullScreen, bool* letterbox,
                                   int* multisampleLevel) const
{
    const DeviceFramework& framework = DeviceFramework::Instance();
    if (width)
        *width = m_requestedWidth;
    if (height)
        *height = m_requestedHeight;
    // With "-pq=" the game reports itself as windowed, whatever mode the device is in.
    if (fullScreen)
        *fullScreen = !framework.IsWindowed() && !HasSwitch("-pq=");
    if (letterbox)
        *letterbox = m_letterbox;
    if (multisampleLevel)
    {
        // Reads back the same types that CreateDevice asks for; another one counts as 0.
        const std::uint32_t type = framework.GetDeviceSettings().multiSampleType;
        *multisampleLevel = type == 2 || type == 4 || type == 6 ? static_cast<int>(type) : 0;
    }
}

bool TPlatformData::IsFullScreen()
{
    bool fullScreen = false;
    GetDisplayMode(nullptr, nullptr, &fullScreen, nullptr, nullptr);
    return fullScreen;
}

bool TPlatformData::SetFullScreen(bool fullScreen)
{
    if (IsFullScreen() == fullScreen)
        return true;
    if (!fullScreen)
    {
        // Checked here because ApplyDisplayMode would turn a window that does not fit into full
        // screen without telling the caller.
        if (!FitsWindowed(m_requestedWidth, m_requestedHeight))
            return false;
        m_backBufferWidth = m_requestedWidth;
        m_backBufferHeight = m_requestedHeight;
    }
    // Goes through the platform object, so that the renderer's size and clip rectangle follow the
    // device; the change sets the multisample level to 0.
    TPlatform::GetInstance()->SetDisplayMode(m_requestedWidth, m_requestedHeight, fullScreen, m_letterbox, 0);
    return true;
}

bool TPlatformData::SetLetterbox(bool on)
{
    // In a window the choice is only stored; the next switch to full screen passes it on.
    m_letterbox = on;
    if (IsFullScreen())
        TPlatform::GetInstance()->SetDisplayMode(m_requestedWidth, m_requestedHeight, true, on, 0);
    return true;
}

TPoint TPlatformData::GetViewOffset() const
{
    return CentredViewOffset(m_backBufferWidth, m_backBufferHeight, m_requestedWidth, m_requestedHeight);
}

// Has to follow each change of the back-buffer size, the requested size or the view scale: the
// device view gets a filled-in placement and cannot see these fields.
void TPlatformData::PublishViewPlacement()
{
    TViewPlacement placement;
    placement.offset = GetViewOffset();
    placement.hosted = m_hosted;
    placement.scale = m_viewScale;
    placement.backBufferWidth = m_backBufferWidth;
    placement.backBufferHeight = m_backBufferHeight;
    TRenderer::GetInstance().GetDeviceView().SetPlacement(placement);
}

// Mouse mode and cursor ---------------------------------------------------------------------------

void TPlatformData::SetViewMode(int mode)
{
    // Setting the same mode again does not centre the pointer a second time.
    if (mode == m_mouseMode)
        return;
    m_mouseMode = mode;
    ApplyMouseMode();
}

void TPlatformData::ApplyMouseMode()
{
    if (m_mouseMode != 1 || !m_windowManager)
        return;
    TWindow* root = m_windowManager->GetRootWindow();
    if (!root)
        return;
    const int halfX = root->GetRect().right / 2;
    const int halfY = root->GetRect().bottom / 2;
    // The centre goes through whole pixels and back, so that the stored game point matches a pixel
    // the pointer can stand on. With a half width of 401 and a scale of 0.75, 300.75 becomes pixel
    // 300, which is game point 400. A scale of 0 would divide by zero, so the old centre stays.
    if (m_viewScale != 0.0f)
    {
        m_centreInGame.x =
            static_cast<int>(static_cast<float>(static_cast<int>(halfX * m_viewScale)) / m_viewScale);
        m_centreInGame.y =
            static_cast<int>(static_cast<float>(static_cast<int>(halfY * m_viewScale)) / m_viewScale);
    }
    MoveCursorTo(m_centreInGame.x, m_centreInGame.y);
}

void TPlatformData::GetViewCentre(int& x, int& y)
{
    x = m_centreInGame.x;
    y = m_centreInGame.y;
}

void TPlatformData::MoveCursorToCentre()
{
    MoveCursorTo(m_centreInGame.x, m_centreInGame.y);
}

void TPlatformData::MoveCursorTo(int x, int y)
{
    // Game points sit in the centred game view; the window counts from the back buffer's corner.
    const TPoint offset = GetViewOffset();
    // With a scale of 0.5 and an offset of 100, game x 400 lands on pixel 300.
    const int pixelX = static_cast<int>(static_cast<float>(x) * m_viewScale) + offset.x;
    const int pixelY = static_cast<int>(static_cast<float>(y) * m_viewScale) + offset.y;
    if (Window* window = DeviceFramework::Instance().GetHWND())
        window->SetCursorPos(pixelX, pixelY);
    // GetCursorPosition asks the renderer, so its cursor moves along with the window's.
    if (TRendererImpl* impl = TRendererImpl::GetInstance())
        impl->SetCursorPosition(pixelX, pixelY);
}

void TPlatformData::GetCursorPosition(int& x, int& y)
{
    TPoint position;
    if (TRendererImpl* impl = TRendererImpl::GetInstance())
        position = impl->GetCursorPosition();
    x = position.x;
    y = position.y;
}

void TPlatformData::SetCursor(const std::shared_ptr<TTexture>& texture, int hotSpotX, int hotSpotY)
{
    std::shared_ptr<TTexture> image = texture;
    if (!image)
    {
        // The built-in image is loaded once and kept; when the load gives no texture, the pointer
        // stays null and the next call tries again.
        if (!m_systemCursor)
            m_systemCursor = std::dynamic_pointer_cast<TTexture>(
                m_assetManager->LoadAsset("__systemcursor__.png?alpha", false, false));
        image = m_systemCursor;
        hotSpotX = 1;
        hotSpotY = 1;
    }
    // Image and hot spot are remembered because each device reset passes them to this method
    // again.
    m_cursorTexture = image;
    m_cursorHotSpotX = hotSpotX;
    m_cursorHotSpotY = hotSpotY;
    if (TRendererImpl* impl = TRendererImpl::GetInstance())
        impl->SetCursorImage(image, hotSpotX, hotSpotY);
    ShowDeviceCursor();
}

void TPlatformData::ShowCursor(bool visible)
{
    if (visible == m_cursorVisible)
        return;
    // Stored even without a device; SetCursor applies it when the next device reset calls it.
    m_cursorVisible = visible;
    ShowDeviceCursor();
}

void TPlatformData::ShowDeviceCursor()
{
    if (D3DDevice* device = DeviceFramework::Instance().GetDevice())
        device->ShowCursor(m_cursorVisible);
}

// Dialog-box mode, activation, sound ----------------------------------------------------------------

void TPlatformData::SetDialogBoxMode(bool on)
{
    D3DDevice* device = DeviceFramework::Instance().GetDevice();
    if (!device)
        return;
    D3DResult result = device->SetDialogBoxMode(on);
    if (result == D3D_OK)
        return;
    Log(TString::Printf("pd3dDevice->SetDialogBoxMode(%d) failed", on ? 1 : 0));
    TRenderer& renderer = TRenderer::GetInstance();
    // A refusal in the middle of a scene is tried once more with the scene closed. BeginDraw
    // follows whatever the second result is, because the caller goes on drawing.
    if (renderer.IsDrawing())
    {
        Log("Trying again while not IN DRAW");
        renderer.EndDraw();
        result = device->SetDialogBoxMode(on);
        renderer.BeginDraw();
        if (result != D3D_OK)
            Log(TString::Printf("pd3dDevice->SetDialogBoxMode(%d) still failed", on ? 1 : 0));
    }
    // Looks at the last result, so a second try that worked reports nothing.
    if (result != D3D_OK)
        ReportDxError(result, kSourceName, __LINE__);
}

// Queues one activation event for each real change, with code 1 or 0, and then updates the mute.
// Without a platform object m_active keeps its value, so a later call still sees the change.
void TPlatformData::SetActive(bool active)
{
    if (!TPlatform::GetInstance() || active == m_active)
        return;
    TInputEvent event;
    event.type = TInputEvent::kActivation;
    event.code = active ? 1 : 0;
    // Queued, so that the game's handler runs at the next drain and not inside the caller, which
    // in DeviceReset holds the device lock.
    m_procedure.QueueEvent(event);
    m_active = active;
    UpdateMute();
}

void TPlatformData::SetSoundSuspended(bool suspended)
{
    if (suspended == m_soundSuspended)
        return;
    m_soundSuspended = suspended;
    UpdateMute();
}

void TPlatformData::UpdateMute()
{
    // Sound is heard only while the game is active and not suspended; working it out from both
    // flags keeps one from undoing the other.
    if (TSoundManager* sound = TSoundManager::GetInstance())
        sound->SetMute(!(m_active && !m_soundSuspended));
}

// Settings ------------------------------------------------------------------------------------------

void TPlatformData::OnSettingChanged(const TString& name, const TString& value)
{
    if (name == "viewportscale")
    {
        m_viewScale = value.ToFloat();
        // Before the renderer's state is published only the scale is kept; ApplyDisplayMode
        // publishes it later.
        if (TRendererState::GetPublished())
            PublishViewPlacement();
    }
    else if (name == "collectspecs")
    {
        Log("collectspecs: no system diagnostic tool on this platform; the report holds the device's "
            "abilities alone");
    }
    else if (name == "getspecs")
    {
        D3DCaps caps{};
        D3DDevice* device = DeviceFramework::Instance().GetDevice();
        // CollectSpecs gets null without a device or when the device does not give its
        // capabilities.
        const bool haveCaps = device && device->GetDeviceCaps(&caps) == D3D_OK;
        // The report comes back as the setting "specs", a name no branch here handles, so it
        // cannot start another round.
        SetSetting("specs", CollectSpecs(haveCaps ? &caps : nullptr));
    }
    else if (name == "collectdxspecs" || name == "stopdxspecs" || name == "dumpdxspecs")
    {
        TRendererImpl* impl = TRendererImpl::GetInstance();
        if (!impl)
            return;
        // Of the two names left after this one, collectdxspecs turns the statistics on and
        // stopdxspecs turns them off.
        if (name == "dumpdxspecs")
            impl->ReportResourceStats();
        else
            impl->EnableResourceStats(name == "collectdxspecs");
    }
}

// Device callbacks ------------------------------------------------------------------------------------

bool TPlatformData::IsDeviceAcceptable(const D3DCaps* caps, D3DFORMAT /*adapterFormat*/,
                                       D3DFORMAT backBufferFormat, bool /*windowed*/, void* /*context*/)
{
    if (!GetSettingBool("disablealphatest") && !(caps->AlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL))
    {
        Log("Device failed: No support for alpha test D3DCMP_GREATEREQUAL");
        return false;
    }
    if (!(caps->Caps2 & D3DCAPS2_DYNAMICTEXTURES))
    {
        Log("Device failed: No support for dynamic textures.");
        return false;
    }
    if (!g_pixelShaderVersionLogged || caps->PixelShaderVersion != g_loggedPixelShaderVersion)
    {
        Log(TString::Printf("Pixel Shader Version: %x", caps->PixelShaderVersion));
        g_loggedPixelShaderVersion = caps->PixelShaderVersion;
        g_pixelShaderVersionLogged = true;
    }
    // The minimum of pixel shader 1.4 and vertex shader 1.1 holds only for a game that sets
    // needshaders.
    if (GetSettingBool("needshaders"))
    {
        if (caps->PixelShaderVersion < D3DPS_VERSION(1, 4))
        {
            Log("Device failed: No support for pixel shader 1.4.");
            return false;
        }
        if (caps->VertexShaderVersion < D3DVS_VERSION(1, 1))
        {
            Log("Device failed: No support for vertex shader 1.1.");
            return false;
        }
    }
    // With the capabilities in order, the back-buffer format decides: only X8R8G8B8 is taken, and
    // another one is refused without a log line.
    return backBufferFormat == D3DFMT_X8R8G8B8;
}

bool TPlatformData::CheckDevice(D3DDevice* device)
{
    // The format checks need the device, which the acceptance callback does not see.
    struct FormatCheck
    {
        std::uint32_t usage;
        const char* failure;
    };
    static constexpr FormatCheck kChecks[] = {
        {D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, "Device failed: No support for alpha blending."},
        {D3DUSAGE_QUERY_WRAPANDMIP, "Device failed: No support for texture wrapping and mipmapping."},
        {D3DUSAGE_RENDERTARGET, "Device failed: No support for render target textures."},
    };
    const DeviceSettings& settings = DeviceFramework::Instance().GetDeviceSettings();
    // The first failed check ends the test, and OnDeviceCreated then turns the device down with
    // D3DERR_NOTAVAILABLE.
    for (const FormatCheck& check : kChecks)
    {
        if (device->CheckDeviceFormat(settings.adapterOrdinal, D3DDEVTYPE_HAL, settings.adapterFormat,
                                      check.usage, D3DRTYPE_TEXTURE, settings.backBufferFormat) != D3D_OK)
        {
            Log(check.failure);
            return false;
        }
    }
    return true;
}

bool TPlatformData::ModifyDeviceSettings(DeviceSettings* settings, void* /*context*/)
{
    // Asks for a device that may be called from more than one thread.
    settings->behaviorFlags |= D3DCREATE_MULTITHREADED;
    // Direct3D 9 does not allow a lockable back buffer with multisampling, so the flag is added
    // only for type 0.
    if (settings->multiSampleType == 0)
        settings->presentFlags |= D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    return true;
}

D3DResult TPlatformData::OnDeviceCreated(D3DDevice* device, void* context)
{
    // Comes first, so that the renderer is not told of a device that is about to be refused.
    if (!Self(context).CheckDevice(device))
        return D3DERR_NOTAVAILABLE;
    return Self(context).DeviceCreated();
}

D3DResult TPlatformData::DeviceCreated()
{
    // Without usable texture formats the creation fails before the renderer hears of the device.
    if (!SelectTextureFormats())
        return D3DERR_NOTAVAILABLE;
    if (TRendererImpl* impl = TRendererImpl::GetInstance())
        impl->OnDeviceEvent(TRendererImpl::DeviceCreated);
    return D3D_OK;
}

bool TPlatformData::SelectTextureFormats()
{
    D3DDevice* device = DeviceFramework::Instance().GetDevice();
    const DeviceSettings& settings = DeviceFramework::Instance().GetDeviceSettings();
    return device && TDxTextureData::SelectFormats(*device, settings.adapterOrdinal, D3DDEVTYPE_HAL,
                                                   settings.adapterFormat);
}

D3DResult TPlatformData::OnDeviceReset(D3DDevice* /*device*/, void* context)
{
    return Self(context).DeviceReset();
}

// Brings things back in the order they build on each other: the renderer hears DeviceReset, the
// assets reload, the texture listeners run, and only then does the renderer hear DeviceRestored.
// Text calibration and the cursor come last, when the textures are there again.
D3DResult TPlatformData::DeviceReset()
{
    // A texture load that ends while the device changes goes back to the loader's queue.
    if (TLoader* loader = TLoader::GetInstance())
        loader->CancelCurrent();
    TRendererImpl* impl = TRendererImpl::GetInstance();
    if (impl)
        impl->OnDeviceEvent(TRendererImpl::DeviceReset);
    // Held to the end of the method, so a thread that takes the same lock waits until the assets
    // and the cursor are back.
    TMutexLock deviceLock(TRenderer::GetInstance().GetState().deviceLock);
    // A device that has been reset counts as a game in front again, which also updates the mute.
    SetActive(true);
    SelectTextureFormats();
    m_assetManager->ReloadAll();
    if (TPlatform* platform = TPlatform::GetInstance())
        platform->GetTextureListeners().Run(0);
    if (impl)
        impl->OnDeviceEvent(TRendererImpl::DeviceRestored);
    TRenderer::GetInstance().SetOption("initcache", "1");
    // Until SetDisplayMode has made the rasteriser, GetInstance would make it here, in the middle
    // of the reset.
    if (m_textRasteriserMade)
        TKvMiniVecDraw::GetInstance().CalibrateText();
    // While no cursor has been set this passes null, which picks the built-in one.
    SetCursor(m_cursorTexture, m_cursorHotSpotX, m_cursorHotSpotY);
    return D3D_OK;
}

void TPlatformData::OnDeviceLost(void* context)
{
    Self(context).DeviceLost();
}

void TPlatformData::DeviceLost()
{
    // Ends the suspension that OnDeviceLossNoticed may have begun; from here m_active alone
    // decides the mute.
    SetSoundSuspended(false);
    if (TRendererImpl* impl = TRendererImpl::GetInstance())
        impl->OnDeviceEvent(TRendererImpl::DeviceLost);
    // Direct3D 9 refuses a reset while resources in its default pool are alive; the assets go here
    // and come back with ReloadAll in DeviceReset.
    m_assetManager->UnloadAll();
}

void TPlatformData::OnDeviceDestroyed(void* context)
{
    Self(context).DeviceDestroyed();
}

void TPlatformData::DeviceDestroyed()
{
    if (TRendererImpl* impl = TRendererImpl::GetInstance())
        impl->OnDeviceEvent(TRendererImpl::DeviceDestroyed);
    m_assetManager->UnloadAll();
}

void TPlatformData::OnDeviceLossNoticed(void* context)
{
    TPlatformData& self = Self(context);
    // An inactive game is already muted through m_active and needs no suspension.
    if (self.m_active)
        self.SetSoundSuspended(true);
}

void TPlatformData::OnBeforeMessage(void* context)
{
    // Events queued so far are handled before the next window message adds its own, which keeps
    // the input in order.
    Self(context).m_procedure.DrainEventQueue();
}

// Ends the run as if the window had been closed: a WM_CLOSE made by hand goes through the usual
// message path, with the setting "shutdown" already at 1 for its handlers. The null pointer is
// allowed, since MsgProc writes its flag only when given one.
void TPlatformData::OnLoopEnd(void* context)
{
    SetSetting("shutdown", "1");
    MsgProc(DeviceFramework::Instance().GetHWND(), WM_CLOSE, 0, 0, nullptr, context);
}

void TPlatformData::OnFirstFrameShown(void* /*context*/)
{
    // Sound output begins to open only once a frame is on the screen, so opening it cannot hold
    // back the first picture.
    if (TSoundManager* sound = TSoundManager::GetInstance())
        sound->BeginOpeningOutput();
}

void TPlatformData::OnFrameMove(double /*time*/, float elapsedSeconds, void* context)
{
    Self(context).FrameMove(elapsedSeconds);
}

void TPlatformData::FrameMove(float elapsedSeconds)
{
    // The scripts' time limit holds for each frame's calls together.
    TScriptTimeBudget::BeginFrame();
    // Input comes first, so that the update callback already sees its effects in this frame.
    m_procedure.DrainEventQueue();
    if (m_updateCallback)
        m_updateCallback(elapsedSeconds);
    // The flag flips with each frame, so the sound manager is updated on every second one: at 60
    // frames a second, 30 times.
    if (!m_soundUpdateDue)
    {
        m_soundUpdateDue = true;
        return;
    }
    m_soundUpdateDue = false;
    if (TSoundManager* sound = TSoundManager::GetInstance())
        sound->Update();
}

void TPlatformData::OnFrameRender(D3DDevice* device, double /*time*/, float /*elapsedSeconds*/, void* context)
{
    Self(context).FrameRender(device);
}

void TPlatformData::FrameRender(D3DDevice* device)
{
    DeviceFramework& framework = DeviceFramework::Instance();
    D3DViewport saved{};
    // A clear reaches no further than the viewport, so the viewport is widened to the whole back
    // buffer for the bars and put back before the game draws.
    device->GetViewport(&saved);
    D3DViewport whole{};
    whole.Width = static_cast<std::uint32_t>(framework.GetWindowWidth());
    whole.Height = static_cast<std::uint32_t>(framework.GetWindowHeight());
    // The zero-filled struct would otherwise leave an empty depth range.
    whole.MaxZ = 1.0f;
    device->SetViewport(&whole);
    if (!framework.IsWindowed() && m_letterbox)
    {
        // The bars around the game view stay black.
        const D3DResult result =
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0);
        if (result != D3D_OK)
            ReportDxError(result, kSourceName, __LINE__);
    }
    device->SetViewport(&saved);
    if (m_drawCallback)
        m_drawCallback();
}

LRESULT TPlatformData::MsgProc(HWND /*window*/, UINT message, WPARAM wParam, LPARAM lParam,
                               bool* noFurtherProcessing, void* context)
{
    // Starts as false, so a message that the procedure does not mark as handled goes on to the
    // framework's own handling.
    bool handled = false;
    const LRESULT result = Self(context).m_procedure.HandleWindowMessage(message, wParam, lParam, handled);
    if (noFurtherProcessing)
        *noFurtherProcessing = handled;
    return result;
}

// Window host -------------------------------------------------------------------------------------

bool TPlatformData::IsPlatformReady()
{
    return TPlatform::GetInstance() != nullptr;
}

bool TPlatformData::DispatchInputEvent(const TInputEvent& event)
{
    if (!m_messageCallback)
    {
        Log("No event function registered! ERROR! Abort!");
        return false;
    }
    // The window manager can already be taken away while messages still arrive; such events are
    // dropped and count as not handled.
    if (!TPlatform::GetInstance() || !m_windowManager)
        return false;
    return m_messageCallback(&event);
}

void TPlatformData::OnQuitRequest()
{
    if (!m_windowManager)
        return;
    // Leaves the decision to the window script; nothing here ends the loop by itself.
    if (TWindowScript* script = m_windowManager->GetWindowScript())
        script->OnQuitRequest();
}

void TPlatformData::ToggleDebugInfo()
{
    TRenderer::GetInstance().ToggleDebugInfo();
}

bool TPlatformData::IsMovieInput()
{
    return m_windowManager && m_windowManager->IsMovieInput();
}

bool TPlatformData::HasHostSwitch()
{
    return HasSwitch("-pq=");
}

bool TPlatformData::SetWindowMessage(int value)
{
    // The game state is asked for only while a platform object exists; false tells the caller that
    // the value was not stored.
    TGameState* state = TPlatform::GetInstance() ? TGameState::Instance() : nullptr;
    if (!state)
        return false;
    state->SetStateInt("windowmessage", value);
    return true;
}

void TPlatformData::SetCapture()
{
    if (Window* window = DeviceFramework::Instance().GetHWND())
        window->SetCapture();
}

void TPlatformData::ReleaseCapture()
{
    if (Window* window = DeviceFramework::Instance().GetHWND())
        window->ReleaseCapture();
}

void TPlatformData::TrackMouseEvent(UINT flags)
{
    // The time comes from the message queue, not from the game's timer.
    if (Window* window = DeviceFramework::Instance().GetHWND())
        window->TrackMouseEvent(flags, MessageQueue::Instance().Now());
}

} // namespace HV50
