/*
 * Computes where a back buffer lands in a window and converts pixels between the two. The
 * rectangle from FitBackBuffer or ShowBackBuffer is the view both conversions take, and they need
 * the same back-buffer size it was made from. Products are formed in 64 bits or in double, so
 * large sizes do not overflow an int.
 */
#include "compat/ViewFit.h"

#include <cmath>
#include <cstdint>

namespace HV50
{

namespace
{

// Rounds towards negative infinity, where C++ division truncates towards zero: -1 / 2 gives -1
// here, not 0.
int FloorDiv(std::int64_t numerator, std::int64_t denominator)
{
    std::int64_t quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0)))
        --quotient;
    return static_cast<int>(quotient);
}

} // namespace

ViewRect FitBackBuffer(int backBufferWidth, int backBufferHeight, int windowWidth, int windowHeight)
{
    if (backBufferWidth <= 0 || backBufferHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return {0, 0, windowWidth > 0 ? windowWidth : 0, windowHeight > 0 ? windowHeight : 0};

    ViewRect view;
    // Compare the aspect ratios without rounding: the side that limits the scale fills the window.
    if (std::int64_t{windowWidth} * backBufferHeight <= std::int64_t{windowHeight} * backBufferWidth)
    {
        view.width = windowWidth;
        view.height = static_cast<int>(std::lround(double(backBufferHeight) * windowWidth / backBufferWidth));
    }
    else
    {
        // An 800x600 back buffer in a 1920x1080 window comes here: height 1080, width 800 * 1080 /
        // 600 = 1440, and x becomes 240.
        view.height = windowHeight;
        view.width = static_cast<int>(std::lround(double(backBufferWidth) * windowHeight / backBufferHeight));
    }
    if (view.width > windowWidth)
        view.width = windowWidth;
    if (view.height > windowHeight)
        view.height = windowHeight;
    // An odd leftover pixel goes to the right or bottom bar.
    view.x = (windowWidth - view.width) / 2;
    view.y = (windowHeight - view.height) / 2;
    return view;
}

ViewRect ShowBackBuffer(int backBufferWidth, int backBufferHeight, int windowWidth, int windowHeight,
                        bool keepShape)
{
    if (keepShape)
        return FitBackBuffer(backBufferWidth, backBufferHeight, windowWidth, windowHeight);
    return {0, 0, windowWidth > 0 ? windowWidth : 0, windowHeight > 0 ? windowHeight : 0};
}

void WindowToBackBuffer(const ViewRect& view, int backBufferWidth, int backBufferHeight, int windowX,
                        int windowY, int& x, int& y)
{
    // Guards the divisions below; a view side can round to 0, as for a 10000x1 back buffer in a
    // 100x100 window.
    if (view.width <= 0 || view.height <= 0)
    {
        x = windowX;
        y = windowY;
        return;
    }
    // With the view at x 240, 1440 wide, over 800 pixels, window x 239 gives floor(-800 / 1440) =
    // -1, outside the back buffer; truncation would put it in column 0.
    x = FloorDiv(std::int64_t{windowX - view.x} * backBufferWidth, view.width);
    y = FloorDiv(std::int64_t{windowY - view.y} * backBufferHeight, view.height);
}

void BackBufferToWindow(const ViewRect& view, int backBufferWidth, int backBufferHeight, int x, int y,
                        int& windowX, int& windowY)
{
    if (backBufferWidth <= 0 || backBufferHeight <= 0)
    {
        windowX = x;
        windowY = y;
        return;
    }
    // The first window pixel that starts inside the back-buffer pixel, so that mapping back lands
    // on the same pixel whenever the window is at least as large as the back buffer.
    windowX = view.x - FloorDiv(-std::int64_t{x} * view.width, backBufferWidth);
    // Negating before and after the floor rounds up: for 600 rows shown 1080 high at y 0, row 1
    // gives -floor(-1.8) = 2, and window row 2 maps back to row 1.
    windowY = view.y - FloorDiv(-std::int64_t{y} * view.height, backBufferHeight);
}

} // namespace HV50
