#pragma once

#include "compat/D3DTypes.h"
#include "compat/FramePacer.h"
#include "compat/WinMessages.h"
#include "compat/Window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct SDL_Window;

namespace HV50
{

class D3DDevice;
class GLDevice;
class MessageQueue;
class SdlAdapter;
class SingleInstanceLock;

// Presentation and creation values of the device settings, as the engine names them.
inline constexpr std::uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0x00000000;
inline constexpr std::uint32_t D3DPRESENT_INTERVAL_ONE = 0x00000001;
inline constexpr std::uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;
inline constexpr std::uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x00000001;
inline constexpr std::uint32_t D3DCREATE_MULTITHREADED = 0x00000004;

struct DeviceSettings
{
    std::uint32_t adapterOrdinal = 0;
    std::uint32_t backBufferWidth = 0;
    std::uint32_t backBufferHeight = 0;
    D3DFORMAT adapterFormat = 22;    // X8R8G8B8, the only desktop format offered
    D3DFORMAT backBufferFormat = 22; // X8R8G8B8
    std::uint32_t backBufferCount = 1;
    std::uint32_t multiSampleType = 0; // no multisampling is offered; always reported as 0
    bool windowed = true;
    std::uint32_t presentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    std::uint32_t behaviorFlags = 0;
    std::uint32_t presentFlags = 0;
    // Full screen on a display of another shape than the back buffer: the picture keeps its
    // shape with bars, or is stretched over the display.
    bool keepShape = true;
};

// The application framework the engine's shell runs in: it owns the main window, its OpenGL
// context and the drawing device, calls the engine's device callbacks in the order
// created → reset → (frame move, frame render)* → lost → destroyed, and runs the main loop,
// which turns SDL events into window messages, hands each message to the message callback,
// renders a frame whenever no message waits and on every second timer message, and ends with
// the quit message's exit code: the loop-end callback first, then lost and destroyed. OpenGL and every
// callback run on the thread that runs the loop.
class DeviceFramework
{
public:
    using DeviceAcceptableCallback = bool (*)(const D3DCaps* caps, D3DFORMAT adapterFormat,
                                              D3DFORMAT backBufferFormat, bool windowed, void* context);
    using ModifyDeviceSettingsCallback = bool (*)(DeviceSettings* settings, void* context);
    using DeviceCreatedCallback = D3DResult (*)(D3DDevice* device, void* context);
    using DeviceResetCallback = D3DResult (*)(D3DDevice* device, void* context);
    using DeviceLostCallback = void (*)(void* context);
    using DeviceDestroyedCallback = void (*)(void* context);
    using FrameMoveCallback = void (*)(double time, float elapsedSeconds, void* context);
    using FrameRenderCallback = void (*)(D3DDevice* device, double time, float elapsedSeconds, void* context);
    using MessageCallback = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        bool* noFurtherProcessing, void* context);
    // Told when a frame finds the device lost, before the lost callback (which waits for the reset).
    using LossNoticeCallback = void (*)(void* context);
    // Run before each message the loop takes.
    using BeforeMessageCallback = void (*)(void* context);
    // Run once when the main loop ends, before the device's lost and destroyed callbacks.
    using LoopEndCallback = void (*)(void* context);
    // Run once, right after the first frame has been presented: work the first picture need not
    // wait for starts here.
    using FirstFrameShownCallback = void (*)(void* context);

    using DeviceFactory = std::function<std::unique_ptr<D3DDevice>(SDL_Window* window, std::uint32_t width,
                                                                   std::uint32_t height)>;
    using Clock = std::function<double()>; // seconds

    static DeviceFramework& Instance();

    DeviceFramework();
    ~DeviceFramework();
    DeviceFramework(const DeviceFramework&) = delete;
    DeviceFramework& operator=(const DeviceFramework&) = delete;

    void SetCallbackDeviceAcceptable(DeviceAcceptableCallback callback, void* context);
    void SetCallbackModifyDeviceSettings(ModifyDeviceSettingsCallback callback, void* context);
    void SetCallbackDeviceCreated(DeviceCreatedCallback callback, void* context);
    void SetCallbackDeviceReset(DeviceResetCallback callback, void* context);
    void SetCallbackDeviceLost(DeviceLostCallback callback, void* context);
    void SetCallbackDeviceDestroyed(DeviceDestroyedCallback callback, void* context);
    void SetCallbackFrameMove(FrameMoveCallback callback, void* context);
    void SetCallbackFrameRender(FrameRenderCallback callback, void* context);
    void SetCallbackMessage(MessageCallback callback, void* context);
    void SetCallbackLossNotice(LossNoticeCallback callback, void* context);
    void SetCallbackBeforeMessage(BeforeMessageCallback callback, void* context);
    void SetCallbackLoopEnd(LoopEndCallback callback, void* context);
    void SetCallbackFirstFrameShown(FirstFrameShownCallback callback, void* context);

    // Keeps the pointer inside the window in full screen when clip is set.
    void SetCursorSettings(bool showInFullScreen, bool clipInFullScreen);

    // Tests replace the device (the real one draws with OpenGL) and the frame clock.
    void SetDeviceFactory(DeviceFactory factory);
    void SetClock(Clock clock);
    // Tests pretend to run on a desktop of this size (0 × 0 returns to the real one).
    void OverrideDesktopResolution(int width, int height);

    // The main window, not resizable, hidden until the device exists, made at the size (and full
    // screen or not) the first device will have, so that it opens centred. False (logged) on
    // failure.
    bool CreateWindow(const std::string& titleUtf8, const BgraImage* icon, int width = 640, int height = 480,
                      bool fullScreen = false);
    // Creates the device for the window, or changes the existing one to the new settings (lost,
    // then reset). The back buffer is the settings' size; full screen covers the desktop and
    // shows the back buffer scaled with black bars.
    D3DResult CreateDeviceFromSettings(const DeviceSettings& settings);

    int MainLoop();
    int GetExitCode() const { return m_exitCode; }

    // Ends the device (lost, destroyed) if it still exists, and closes the window.
    void Shutdown();

    // Test hook: the next frame finds the device lost, so that the engine's restore path runs.
    void SimulateDeviceLoss();

    // Answers the single-instance lock's show requests by raising the window, and tells the
    // asker whether there was a window on a display to raise.
    void WatchInstanceLock(SingleInstanceLock* lock);

    HWND GetHWND() const { return m_window.get(); }
    D3DDevice* GetDevice() const { return m_device.get(); }
    const DeviceSettings& GetDeviceSettings() const { return m_settings; }
    bool IsWindowed() const { return m_settings.windowed; }
    int GetWindowWidth() const;
    int GetWindowHeight() const;
    void GetDesktopResolution(int& width, int& height) const;
    // Whether frames wait out the refresh interval after their swap (vsync asked for and the
    // swaps measured to return early), and how long that is.
    const FramePacer& GetFramePacer() const { return m_pacer; }

private:
    struct Callbacks;

    void Dispatch(const WinMessage& message);
    bool BringWindowToFront();
    void RenderFrame();
    void ShowWindow();
    void ShowPreparingPresent(GLDevice& device);
    bool RecoverLostDevice();
    void DeliverLost();
    // Reads the refresh rate again, and has the swaps measured again, when the window's display or
    // that display's mode has changed since the last look.
    void FollowDisplay();
    void EndDevice();

    std::unique_ptr<Callbacks> m_callbacks;
    DeviceFactory m_deviceFactory;
    Clock m_clock;
    int m_desktopWidth = 0;
    int m_desktopHeight = 0;
    bool m_clipCursorInFullScreen = false;

    std::unique_ptr<Window> m_window;
    void* m_glContext = nullptr;
    std::unique_ptr<SdlAdapter> m_adapter;
    std::unique_ptr<D3DDevice> m_device;
    DeviceSettings m_settings;
    SingleInstanceLock* m_instanceLock = nullptr;
    FramePacer m_pacer;
    // The display and mode the pacer's rate was read from (-1: read it at the next frame).
    int m_pacedDisplay = -1;
    int m_pacedWidth = 0;
    int m_pacedHeight = 0;
    int m_pacedRate = 0;

    bool m_deviceIsReset = false; // between the reset and the lost callback
    bool m_lossPending = false;
    bool m_lossNoticed = false;
    bool m_haveLastFrame = false;
    bool m_firstFrameShown = false;
    double m_lastFrameTime = 0.0;
    unsigned m_timerMessages = 0;
    int m_exitCode = 0;
};

} // namespace HV50
