#include "compat/DeviceFramework.h"

#include "compat/CompatLog.h"
#include "compat/D3DDevice.h"
#include "compat/GLDevice.h"
#include "compat/SharedLibrary.h"
#include "compat/MessageQueue.h"
#include "compat/SdlAdapter.h"
#include "compat/SingleInstanceLock.h"
#include "compat/TerminationSignals.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <string>
#include <thread>

namespace HV50
{

template <typename Function>
struct Callback
{
    Function function = nullptr;
    void* context = nullptr;
};

struct DeviceFramework::Callbacks
{
    Callback<DeviceAcceptableCallback> deviceAcceptable;
    Callback<ModifyDeviceSettingsCallback> modifyDeviceSettings;
    Callback<DeviceCreatedCallback> deviceCreated;
    Callback<DeviceResetCallback> deviceReset;
    Callback<DeviceLostCallback> deviceLost;
    Callback<DeviceDestroyedCallback> deviceDestroyed;
    Callback<FrameMoveCallback> frameMove;
    Callback<FrameRenderCallback> frameRender;
    Callback<MessageCallback> message;
    Callback<LossNoticeCallback> lossNotice;
    Callback<BeforeMessageCallback> beforeMessage;
    Callback<LoopEndCallback> loopEnd;
    Callback<FirstFrameShownCallback> firstFrameShown;
};

namespace
{

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Every thread's: a software rasteriser finishes a frame on threads of its own.
double ProcessCpuSeconds()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

void SleepSeconds(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Frames nobody sees (the offscreen and dummy drivers) are not paced: there is no display to keep
// step with.
bool ShowsFrames()
{
    const std::string driver = Window::GetVideoDriver();
    return driver != "offscreen" && driver != "dummy";
}

std::unique_ptr<D3DDevice> CreateGLDevice(SDL_Window* window, std::uint32_t width, std::uint32_t height)
{
    return GLDevice::Create(window, width, height);
}

} // namespace

DeviceFramework& DeviceFramework::Instance()
{
    // Never destroyed: ending the device at exit would call into engine singletons that static
    // teardown may have destroyed already. The platform data ends it with Shutdown while the
    // engine is whole (DestroyPlatform).
    static DeviceFramework* const instance = new DeviceFramework();
    return *instance;
}

DeviceFramework::DeviceFramework()
    : m_callbacks(std::make_unique<Callbacks>())
    , m_deviceFactory(&CreateGLDevice)
    , m_clock(&SteadySeconds)
    , m_pacer(&SteadySeconds, &SleepSeconds, &ProcessCpuSeconds)
{
}

DeviceFramework::~DeviceFramework()
{
    Shutdown();
}

void DeviceFramework::SetCallbackDeviceAcceptable(DeviceAcceptableCallback callback, void* context)
{
    m_callbacks->deviceAcceptable = {callback, context};
}

void DeviceFramework::SetCallbackModifyDeviceSettings(ModifyDeviceSettingsCallback callback, void* context)
{
    m_callbacks->modifyDeviceSettings = {callback, context};
}

void DeviceFramework::SetCallbackDeviceCreated(DeviceCreatedCallback callback, void* context)
{
    m_callbacks->deviceCreated = {callback, context};
}

void DeviceFramework::SetCallbackDeviceReset(DeviceResetCallback callback, void* context)
{
    m_callbacks->deviceReset = {callback, context};
}

void DeviceFramework::SetCallbackDeviceLost(DeviceLostCallback callback, void* context)
{
    m_callbacks->deviceLost = {callback, context};
}

void DeviceFramework::SetCallbackFirstFrameShown(FirstFrameShownCallback callback, void* context)
{
    m_callbacks->firstFrameShown = {callback, context};
}

void DeviceFramework::SetCallbackDeviceDestroyed(DeviceDestroyedCallback callback, void* context)
{
    m_callbacks->deviceDestroyed = {callback, context};
}

void DeviceFramework::SetCallbackFrameMove(FrameMoveCallback callback, void* context)
{
    m_callbacks->frameMove = {callback, context};
}

void DeviceFramework::SetCallbackFrameRender(FrameRenderCallback callback, void* context)
{
    m_callbacks->frameRender = {callback, context};
}

void DeviceFramework::SetCallbackMessage(MessageCallback callback, void* context)
{
    m_callbacks->message = {callback, context};
}

void DeviceFramework::SetCallbackLossNotice(LossNoticeCallback callback, void* context)
{
    m_callbacks->lossNotice = {callback, context};
}

void DeviceFramework::SetCallbackBeforeMessage(BeforeMessageCallback callback, void* context)
{
    m_callbacks->beforeMessage = {callback, context};
}

void DeviceFramework::SetCallbackLoopEnd(LoopEndCallback callback, void* context)
{
    m_callbacks->loopEnd = {callback, context};
}

void DeviceFramework::SetCursorSettings(bool /*showInFullScreen: the pointer is always shown*/,
                                        bool clipInFullScreen)
{
    m_clipCursorInFullScreen = clipInFullScreen;
    if (m_window)
        SDL_SetWindowGrab(m_window->GetSdlWindow(),
                          clipInFullScreen && m_window->IsFullScreen() ? SDL_TRUE : SDL_FALSE);
}

void DeviceFramework::SetDeviceFactory(DeviceFactory factory)
{
    m_deviceFactory = factory ? std::move(factory) : DeviceFactory(&CreateGLDevice);
}

void DeviceFramework::SetClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock(&SteadySeconds);
}

void DeviceFramework::OverrideDesktopResolution(int width, int height)
{
    m_desktopWidth = width;
    m_desktopHeight = height;
}

void DeviceFramework::GetDesktopResolution(int& width, int& height) const
{
    if (m_desktopWidth > 0 && m_desktopHeight > 0)
    {
        width = m_desktopWidth;
        height = m_desktopHeight;
        return;
    }
    SDL_DisplayMode mode{};
    // Read once video is up: before that SDL knows no display, and every window would look too
    // large for the desktop.
    if (Window::StartVideo(nullptr) && SDL_GetDesktopDisplayMode(0, &mode) == 0)
    {
        width = mode.w;
        height = mode.h;
        return;
    }
    width = 0;
    height = 0;
}

int DeviceFramework::GetWindowWidth() const
{
    return m_window ? m_window->GetClientWidth() : 0;
}

int DeviceFramework::GetWindowHeight() const
{
    return m_window ? m_window->GetClientHeight() : 0;
}

bool DeviceFramework::CreateWindow(const std::string& titleUtf8, const BgraImage* icon, int width, int height,
                                   bool fullScreen)
{
    if (m_window)
        return true;
    // Frames may be drawn straight into the window, whose depth buffer (chosen with the window)
    // should then be as fine as the back buffer's own; a display without one gets SDL's 16 bits.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    m_window = Window::Create(titleUtf8, width, height, fullScreen, icon);
    if (!m_window)
    {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        m_window = Window::Create(titleUtf8, width, height, fullScreen, icon);
    }
    if (!m_window)
        return false;
    m_adapter = std::make_unique<SdlAdapter>(*m_window, MessageQueue::Instance());
    return true;
}

D3DResult DeviceFramework::CreateDeviceFromSettings(const DeviceSettings& requested)
{
    if (!m_window)
    {
        CompatLog("DeviceFramework::CreateDeviceFromSettings: no window");
        return D3DERR_INVALIDCALL;
    }
    DeviceSettings settings = requested;
    if (settings.backBufferWidth == 0 || settings.backBufferHeight == 0)
    {
        CompatLog("DeviceFramework::CreateDeviceFromSettings: empty back buffer");
        return D3DERR_INVALIDCALL;
    }
    settings.multiSampleType = 0;
    if (m_callbacks->modifyDeviceSettings.function
        && !m_callbacks->modifyDeviceSettings.function(&settings, m_callbacks->modifyDeviceSettings.context))
        return D3DERR_NOTAVAILABLE;
    settings.multiSampleType = 0;

    const bool changing = m_device != nullptr;
    DeliverLost();

    SDL_Window* sdlWindow = m_window->GetSdlWindow();
    m_window->SetBackBufferSize(static_cast<int>(settings.backBufferWidth),
                                static_cast<int>(settings.backBufferHeight));
    m_window->SetKeepShape(settings.keepShape);
    if (m_window->IsFullScreen() != !settings.windowed)
        m_window->SetFullScreen(!settings.windowed);
    SDL_SetWindowGrab(sdlWindow, m_clipCursorInFullScreen && !settings.windowed ? SDL_TRUE : SDL_FALSE);

    if (!m_glContext)
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        m_glContext = SDL_GL_CreateContext(sdlWindow);
        if (!m_glContext)
        {
            CompatLog("DeviceFramework: no OpenGL context: %s", SDL_GetError());
            return D3DERR_NOTAVAILABLE;
        }
        KeepLoadedLibraries();
    }
    SDL_GL_MakeCurrent(sdlWindow, static_cast<SDL_GLContext>(m_glContext));
    const bool vsync = settings.presentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    m_pacer.SetEnabled(vsync && ShowsFrames());
    m_pacedDisplay = -1;
    FollowDisplay();

    D3DResult result = D3D_OK;
    if (changing)
    {
        result = m_device->Reset(settings.backBufferWidth, settings.backBufferHeight);
        if (result != D3D_OK)
        {
            CompatLog("DeviceFramework: device reset failed (0x%x)", static_cast<unsigned>(result));
            EndDevice();
            return result;
        }
    }
    else
    {
        std::unique_ptr<D3DDevice> device = m_deviceFactory(sdlWindow, settings.backBufferWidth,
                                                            settings.backBufferHeight);
        if (!device)
        {
            CompatLog("DeviceFramework: the drawing device could not be created");
            return D3DERR_NOTAVAILABLE;
        }
        D3DCaps caps{};
        device->GetDeviceCaps(&caps);
        if (m_callbacks->deviceAcceptable.function
            && !m_callbacks->deviceAcceptable.function(&caps, settings.adapterFormat, settings.backBufferFormat,
                                                       settings.windowed, m_callbacks->deviceAcceptable.context))
        {
            CompatLog("DeviceFramework: the drawing device was not accepted");
            return D3DERR_NOTAVAILABLE;
        }
        m_device = std::move(device);
        if (m_callbacks->deviceCreated.function)
        {
            result = m_callbacks->deviceCreated.function(m_device.get(), m_callbacks->deviceCreated.context);
            if (result != D3D_OK)
            {
                CompatLog("DeviceFramework: device-created callback failed (0x%x)", static_cast<unsigned>(result));
                EndDevice();
                return result;
            }
        }
    }
    if (auto* device = dynamic_cast<GLDevice*>(m_device.get()))
        device->SetKeepShape(settings.keepShape);
    m_settings = settings;
    m_lossPending = false;
    m_lossNoticed = false;
    m_deviceIsReset = true;
    if (m_callbacks->deviceReset.function)
        result = m_callbacks->deviceReset.function(m_device.get(), m_callbacks->deviceReset.context);
    ShowWindow();
    return result;
}

void DeviceFramework::ShowWindow()
{
    auto* device = dynamic_cast<GLDevice*>(m_device.get());
    const bool shown = (SDL_GetWindowFlags(m_window->GetSdlWindow()) & SDL_WINDOW_SHOWN) != 0;
    if (device != nullptr && device->CopiesOntoWindow() && !shown)
        ShowPreparingPresent(*device);
    else
        m_window->Show();
    // A window manager may give the window another size as it shows it.
    if (device != nullptr)
        device->FollowWindowSize();
}

// Showing a full-screen window, SDL's X11 driver waits for the window manager to make it so (a
// tenth of a second where nothing changes, as without a window manager). A device that scales its
// frames onto the window prepares that copy meanwhile on another thread, the OpenGL context made
// current there: a software rasteriser compiles the copy on first use, which the first frame
// would wait for.
void DeviceFramework::ShowPreparingPresent(GLDevice& device)
{
    SDL_Window* window = m_window->GetSdlWindow();
    const auto context = static_cast<SDL_GLContext>(m_glContext);
    SDL_GL_MakeCurrent(window, nullptr);
    std::thread preparing(
        [window, context, &device]
        {
            if (SDL_GL_MakeCurrent(window, context) == 0)
            {
                device.PreparePresent();
                SDL_GL_MakeCurrent(window, nullptr);
            }
            else
            {
                CompatLog("DeviceFramework: the present is not prepared: %s", SDL_GetError());
            }
            SDL_TLSCleanup(); // SDL did not make this thread: it would not free what it keeps for it
        });
    m_window->Show();
    preparing.join();
    SDL_GL_MakeCurrent(window, context);
}

void DeviceFramework::SimulateDeviceLoss()
{
    // The OpenGL device can fail its next scene the way a lost device does, which lets the
    // renderer see the loss too; any other device is taken for lost at the next frame.
    if (auto* device = dynamic_cast<GLDevice*>(m_device.get()))
        device->SimulateDeviceLoss();
    else
        m_lossPending = true;
}

void DeviceFramework::WatchInstanceLock(SingleInstanceLock* lock)
{
    m_instanceLock = lock;
}

int DeviceFramework::MainLoop()
{
    MessageQueue& queue = MessageQueue::Instance();
    bool endingOnSignal = false;
    for (;;)
    {
        if (const int signal = TerminationSignal(); signal != 0 && !endingOnSignal)
        {
            endingOnSignal = true;
            CompatLog("Ending on signal %d (%s)", signal, strsignal(signal));
            PostQuitMessage(0);
        }
        if (m_adapter)
            m_adapter->Pump();
        if (m_instanceLock)
            m_instanceLock->AnswerShowRequests([this] { return BringWindowToFront(); });
        if (m_callbacks->beforeMessage.function)
            m_callbacks->beforeMessage.function(m_callbacks->beforeMessage.context);

        if (std::optional<WinMessage> message = queue.Take())
        {
            if (message->message == WM_QUIT)
            {
                // From here on, whatever asked to quit, the watcher bounds the rest.
                MarkShutdownBegun();
                m_exitCode = static_cast<int>(static_cast<std::intptr_t>(message->wParam));
                break;
            }
            Dispatch(*message);
            // A flood of messages still gets a frame on every second timer tick.
            if (message->message == WM_TIMER && message->window == m_window.get() && ++m_timerMessages % 2 == 0)
                RenderFrame();
            continue;
        }
        if (m_device)
            RenderFrame();
        else
            SDL_WaitEventTimeout(nullptr, 10);
    }
    if (m_callbacks->loopEnd.function)
        m_callbacks->loopEnd.function(m_callbacks->loopEnd.context);
    EndDevice();
    return m_exitCode;
}

bool DeviceFramework::BringWindowToFront()
{
    // A window on a driver that draws into memory has no display to come forward on.
    const std::string driver = Window::GetVideoDriver();
    if (!m_window || driver == "offscreen" || driver == "dummy")
        return false;
    m_window->BringToFront();
    return true;
}

void DeviceFramework::Dispatch(const WinMessage& message)
{
    bool noFurtherProcessing = false;
    if (m_callbacks->message.function)
        m_callbacks->message.function(message.window, message.message, message.wParam, message.lParam,
                                      &noFurtherProcessing, m_callbacks->message.context);
    // Left to itself, closing the window ends the program.
    if (!noFurtherProcessing && message.message == WM_CLOSE)
        PostQuitMessage(0);
}

bool DeviceFramework::RecoverLostDevice()
{
    if (!m_lossPending && m_device->TestCooperativeLevel() == D3D_OK)
        return true;
    if (!m_lossNoticed)
    {
        m_lossNoticed = true;
        if (m_callbacks->lossNotice.function)
            m_callbacks->lossNotice.function(m_callbacks->lossNotice.context);
    }
    // OpenGL keeps its resources; a lost device can always be reset at once.
    return CreateDeviceFromSettings(m_settings) == D3D_OK;
}

void DeviceFramework::RenderFrame()
{
    if (!m_device || !RecoverLostDevice())
        return;
    const double now = m_clock();
    const float elapsed = m_haveLastFrame ? static_cast<float>(now - m_lastFrameTime) : 0.0f;
    m_haveLastFrame = true;
    m_lastFrameTime = now;
    if (m_callbacks->frameMove.function)
        m_callbacks->frameMove.function(now, elapsed, m_callbacks->frameMove.context);
    if (m_callbacks->frameRender.function)
        m_callbacks->frameRender.function(m_device.get(), now, elapsed, m_callbacks->frameRender.context);
    FollowDisplay();
    m_pacer.BeforeSwap();
    if (m_device->Present() == D3DERR_DEVICELOST)
        m_lossPending = true;
    if (!m_firstFrameShown)
    {
        m_firstFrameShown = true;
        if (m_callbacks->firstFrameShown.function)
            m_callbacks->firstFrameShown.function(m_callbacks->firstFrameShown.context);
    }
    m_pacer.AfterSwap();
}

void DeviceFramework::FollowDisplay()
{
    if (!m_pacer.IsEnabled() || !m_window)
        return;
    // SDL 2 gives the rate in whole hertz only; where the swap really waits the measuring keeps a
    // rate rounded down from doing harm.
    const int display = std::max(SDL_GetWindowDisplayIndex(m_window->GetSdlWindow()), 0);
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0)
        mode = SDL_DisplayMode{};
    if (display == m_pacedDisplay && mode.w == m_pacedWidth && mode.h == m_pacedHeight
        && mode.refresh_rate == m_pacedRate)
        return;
    m_pacedDisplay = display;
    m_pacedWidth = mode.w;
    m_pacedHeight = mode.h;
    m_pacedRate = mode.refresh_rate;
    m_pacer.SetRefreshRate(mode.refresh_rate);
    m_pacer.Remeasure();
}

void DeviceFramework::DeliverLost()
{
    if (!m_deviceIsReset)
        return;
    m_deviceIsReset = false;
    if (m_callbacks->deviceLost.function)
        m_callbacks->deviceLost.function(m_callbacks->deviceLost.context);
}

void DeviceFramework::EndDevice()
{
    if (!m_device)
        return;
    DeliverLost();
    if (m_callbacks->deviceDestroyed.function)
        m_callbacks->deviceDestroyed.function(m_callbacks->deviceDestroyed.context);
    m_device.reset();
}

void DeviceFramework::Shutdown()
{
    EndDevice();
    if (m_glContext)
    {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_glContext));
        m_glContext = nullptr;
    }
    m_adapter.reset();
    if (m_window)
    {
        MessageQueue::Instance().ForgetWindow(m_window.get());
        m_window.reset();
    }
    m_settings = {};
    m_haveLastFrame = false;
    m_firstFrameShown = false;
    m_timerMessages = 0;
    m_instanceLock = nullptr;
}

} // namespace HV50
