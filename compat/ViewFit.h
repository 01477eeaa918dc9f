#pragma once

namespace HV50
{

// Where a back buffer lands when it is scaled onto a window: as large as fits with its aspect
// ratio kept, centred, the rest of the window left for black bars.
struct ViewRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

ViewRect FitBackBuffer(int backBufferWidth, int backBufferHeight, int windowWidth, int windowHeight);

// Where a back buffer shows in a window: fitted with its shape kept (bars where the shapes
// differ), or stretched over the whole window. Never cropped.
ViewRect ShowBackBuffer(int backBufferWidth, int backBufferHeight, int windowWidth, int windowHeight,
                        bool keepShape);

// A window pixel in back-buffer pixels (may fall outside the back buffer, as a captured pointer does).
void WindowToBackBuffer(const ViewRect& view, int backBufferWidth, int backBufferHeight, int windowX,
                        int windowY, int& x, int& y);

// A back-buffer pixel in window pixels.
void BackBufferToWindow(const ViewRect& view, int backBufferWidth, int backBufferHeight, int x, int y,
                        int& windowX, int& windowY);

} // namespace HV50
