#include "compat/Window.h"

#include "compat/CompatLog.h"
#include "compat/SharedLibrary.h"

#include <SDL2/SDL.h>

namespace HV50
{

bool Window::StartVideo(std::string* reason)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        return true;
    if (reason)
        *reason = SDL_GetError();
    return false;
}

std::string Window::GetVideoDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

std::unique_ptr<Window> Window::Create(const std::string& titleUtf8, int width, int height, bool fullScreen,
                                       const BgraImage* icon)
{
    if (width <= 0 || height <= 0)
    {
        CompatLog("Window::Create: invalid size %dx%d", width, height);
        return nullptr;
    }
    std::string reason;
    if (!StartVideo(&reason))
    {
        CompatLog("Window::Create: SDL video failed: %s", reason.c_str());
        return nullptr;
    }
    // A full-screen window is made over the whole display, so that it covers the display where no
    // window manager carries the request out, and keeps its borders (see CoverDisplay).
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    SDL_Rect place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), width,
                   height};
    if (fullScreen)
    {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_GetDisplayBounds(0, &place);
    }
    SDL_Window* sdlWindow = SDL_CreateWindow(titleUtf8.c_str(), place.x, place.y, place.w, place.h, flags);
    if (!sdlWindow)
    {
        CompatLog("Window::Create: SDL_CreateWindow failed: %s", SDL_GetError());
        return nullptr;
    }
    KeepLoadedLibraries();
    std::unique_ptr<Window> window(new Window(sdlWindow));
    window->m_fullScreen = fullScreen;
    window->m_backBufferWidth = width;
    window->m_backBufferHeight = height;
    if (!fullScreen)
    {
        SDL_GetWindowPosition(sdlWindow, &window->m_placedX, &window->m_placedY);
        window->m_placed = true;
    }
    if (icon)
        window->SetIcon(*icon);
    return window;
}

Window::Window(SDL_Window* window)
    : m_window(window)
{
}

Window::~Window()
{
    SDL_DestroyWindow(m_window);
}

std::uint32_t Window::GetId() const
{
    return SDL_GetWindowID(m_window);
}

void Window::SetTitle(const std::string& titleUtf8)
{
    SDL_SetWindowTitle(m_window, titleUtf8.c_str());
}

void Window::SetIcon(const BgraImage& icon)
{
    if (!icon.pixels || icon.width <= 0 || icon.height <= 0)
        return;
    // ARGB8888 is blue, green, red, alpha in memory on the little-endian machines this runs on.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.pixels), icon.width,
                                                              icon.height, 32, icon.width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
    {
        CompatLog("Window::SetIcon: %s", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
}

bool Window::SetFullScreen(bool fullScreen)
{
    // SDL takes a full-screen window for as large as the display at once; a window manager that
    // ignores the request (or no window manager at all) would leave it at its old size, showing
    // a part of the picture. Covering the display first makes both agree.
    if (fullScreen)
        CoverDisplay();
    if (SDL_SetWindowFullscreen(m_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    {
        CompatLog("Window::SetFullScreen(%d): %s", fullScreen ? 1 : 0, SDL_GetError());
        return false;
    }
    m_fullScreen = fullScreen;
    if (!fullScreen)
    {
        ResizeWindowed(m_backBufferWidth, m_backBufferHeight);
        Centre();
    }
    return true;
}

// The window keeps its borders: a window manager takes them off as it makes the window full
// screen, a change that SDL waits for (a tenth of a second when it sees none, as for a window
// that already has no borders over the whole display); without one there are none to take off.
void Window::CoverDisplay()
{
    const int display = SDL_GetWindowDisplayIndex(m_window);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0)
        return;
    SDL_SetWindowSize(m_window, bounds.w, bounds.h);
    SDL_SetWindowPosition(m_window, bounds.x, bounds.y);
}

void Window::SetBackBufferSize(int width, int height)
{
    m_backBufferWidth = width;
    m_backBufferHeight = height;
    if (!m_fullScreen)
        ResizeWindowed(width, height);
}

void Window::ResizeWindowed(int width, int height)
{
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    const bool movedByUser = m_placed && (x != m_placedX || y != m_placedY);
    int oldWidth = 0;
    int oldHeight = 0;
    SDL_GetWindowSize(m_window, &oldWidth, &oldHeight);
    if (oldWidth == width && oldHeight == height)
        return;
    SDL_SetWindowSize(m_window, width, height);
    if (!movedByUser)
        Centre();
}

void Window::Centre()
{
    const int display = SDL_GetWindowDisplayIndex(m_window);
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display));
    SDL_SetWindowPosition(m_window, centred, centred);
    SDL_GetWindowPosition(m_window, &m_placedX, &m_placedY);
    m_placed = true;
}

void Window::GetPixelSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    if (width <= 0 || height <= 0)
        SDL_GetWindowSize(m_window, &width, &height);
}

ViewRect Window::GetView() const
{
    int width = 0;
    int height = 0;
    GetPixelSize(width, height);
    return ShowBackBuffer(m_backBufferWidth, m_backBufferHeight, width, height, m_keepShape);
}

void Window::GetCursorPos(int& x, int& y) const
{
    x = m_pointerX;
    y = m_pointerY;
}

void Window::SetCursorPos(int x, int y)
{
    int windowX = 0;
    int windowY = 0;
    BackBufferToWindow(GetView(), m_backBufferWidth, m_backBufferHeight, x, y, windowX, windowY);
    SDL_WarpMouseInWindow(m_window, windowX, windowY);
    m_pointerX = x;
    m_pointerY = y;
}

void Window::UpdatePointer(int windowX, int windowY, int& x, int& y)
{
    WindowToBackBuffer(GetView(), m_backBufferWidth, m_backBufferHeight, windowX, windowY, x, y);
    m_pointerX = x;
    m_pointerY = y;
}

void Window::TrackMouseEvent(UINT flags, std::uint32_t now)
{
    if ((flags & TME_HOVER) && !m_tracking.hoverArmed)
    {
        m_tracking.hoverArmed = true;
        m_tracking.restStart = now;
    }
    if (flags & TME_LEAVE)
        m_tracking.leaveArmed = true;
}

void Window::SetCapture()
{
    // Not every video driver can capture; the pointer then simply stops at the window edge.
    SDL_CaptureMouse(SDL_TRUE);
}

void Window::ReleaseCapture()
{
    SDL_CaptureMouse(SDL_FALSE);
}

void Window::Show()
{
    SDL_ShowWindow(m_window);
}

void Window::BringToFront()
{
    SDL_RestoreWindow(m_window);
    SDL_RaiseWindow(m_window);
}

} // namespace HV50
