#pragma once

#include "compat/ViewFit.h"
#include "compat/WinMessages.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace HV50
{

// A picture given as rows of blue, green, red, alpha bytes, top row first.
struct BgraImage
{
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// What the pointer-tracking requests of the window procedure have armed (Window::TrackMouseEvent).
struct PointerTracking
{
    bool hoverArmed = false;
    bool leaveArmed = false;
    std::uint32_t restStart = 0; // when the pointer last moved, for the hover delay
};

// The main window: an SDL window that is not resizable. Its client area, as the engine sees it, is
// the back buffer: pointer positions come in back-buffer pixels, whatever size the window has on
// screen (full screen shows the back buffer scaled, with black bars).
class Window
{
public:
    // Starts SDL's video system once. False when no display can be used; reason (when given)
    // then says why.
    static bool StartVideo(std::string* reason);
    // The name of the video driver SDL runs on ("x11", "wayland", "offscreen" ...); empty before
    // video has started.
    static std::string GetVideoDriver();

    // A windowed window opens centred on the first display at its size.
    static std::unique_ptr<Window> Create(const std::string& titleUtf8, int width, int height, bool fullScreen,
                                          const BgraImage* icon);
    ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* GetSdlWindow() const { return m_window; }
    std::uint32_t GetId() const;

    void SetTitle(const std::string& titleUtf8);
    void SetIcon(const BgraImage& icon);

    // Full screen covers the whole display, also where no window manager carries the request out;
    // windowed uses the back-buffer size.
    bool SetFullScreen(bool fullScreen);
    bool IsFullScreen() const { return m_fullScreen; }

    // A window the user has not moved stays centred on its display when its size changes.
    void SetBackBufferSize(int width, int height);
    int GetClientWidth() const { return m_backBufferWidth; }
    int GetClientHeight() const { return m_backBufferHeight; }
    // Where the back buffer shows inside the window's own pixels: with its shape kept (the
    // default) or stretched over the window.
    ViewRect GetView() const;
    void SetKeepShape(bool keepShape) { m_keepShape = keepShape; }
    void GetPixelSize(int& width, int& height) const;

    // The pointer in client pixels: the last position reported to the window, or set by SetCursorPos.
    void GetCursorPos(int& x, int& y) const;
    void SetCursorPos(int x, int y);
    // Records a pointer position given in window pixels; returns it in client pixels.
    void UpdatePointer(int windowX, int windowY, int& x, int& y);

    // Arms hover (TME_HOVER) and leave (TME_LEAVE) reports; each is disarmed once delivered.
    void TrackMouseEvent(UINT flags, std::uint32_t now);
    PointerTracking& Tracking() { return m_tracking; }

    void SetCapture();
    void ReleaseCapture();

    // A new window stays hidden until it is shown.
    void Show();
    // Restores and raises the window (another instance asked for it).
    void BringToFront();

private:
    explicit Window(SDL_Window* window);

    // Sets the windowed size; re-centres unless the window is no longer where it was placed.
    void ResizeWindowed(int width, int height);
    void Centre();
    // Places the window over the display, as large as it is.
    void CoverDisplay();

    SDL_Window* m_window = nullptr;
    bool m_fullScreen = false;
    int m_backBufferWidth = 0;
    int m_backBufferHeight = 0;
    bool m_keepShape = true;
    bool m_placed = false; // centred in a window at least once; then m_placedX/Y say where
    int m_placedX = 0;
    int m_placedY = 0;
    int m_pointerX = 0;
    int m_pointerY = 0;
    PointerTracking m_tracking;
};

} // namespace HV50
