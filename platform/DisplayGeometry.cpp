/*
 * Pure arithmetic in pixels for placing a game view on a desktop or in a back buffer; no state is
 * kept.
 */
#include "platform/DisplayGeometry.h"

namespace HV50
{

namespace
{

// Frame metrics of a classic desktop window: edge, sizing frame and caption, in pixels.
constexpr int kEdge = 2;
constexpr int kFrame = 4;
constexpr int kCaption = 23;

constexpr float kAspectTolerance = 0.05f;

} // namespace

void LetterboxBackBuffer(int desktopWidth, int desktopHeight, int width, int height, int& backBufferWidth,
                         int& backBufferHeight)
{
    // Set first, so that a size of zero or less leaves the game size in place and never reaches
    // the divisions.
    backBufferWidth = width;
    backBufferHeight = height;
    if (desktopWidth <= 0 || desktopHeight <= 0 || width <= 0 || height <= 0)
        return;
    const float difference = static_cast<float>(desktopWidth) / static_cast<float>(desktopHeight) -
                             static_cast<float>(width) / static_cast<float>(height);
    // A 1024 × 768 game on a 1920 × 1080 desktop differs by 1.78 - 1.33 = 0.44, so the width
    // becomes 1920 * 768 / 1080 = 1365.
    if (difference > kAspectTolerance)
        backBufferWidth =
            static_cast<int>(static_cast<unsigned>(desktopWidth) * static_cast<unsigned>(height) /
                             static_cast<unsigned>(desktopHeight));
    else if (difference < -kAspectTolerance)
        backBufferHeight =
            static_cast<int>(static_cast<unsigned>(desktopHeight) * static_cast<unsigned>(width) /
                             static_cast<unsigned>(desktopWidth));
}

bool FitsAsFramedWindow(int desktopWidth, int desktopHeight, int width, int height)
{
    // A 1920 × 1080 desktop leaves 1908 × 1045; a client area of exactly that size does not fit.
    const int roomWidth = desktopWidth - 2 * (kEdge + kFrame);
    const int roomHeight = desktopHeight - 2 * (kEdge + kFrame) - kCaption;
    return width < roomWidth && height < roomHeight;
}

TPoint CentredViewOffset(int backBufferWidth, int backBufferHeight, int width, int height)
{
    // For 1024 in 1365 this gives 341 / 2 = 170, so the odd pixel goes to the right.
    const int x = (backBufferWidth - width) / 2;
    const int y = (backBufferHeight - height) / 2;
    if (x < 0 || y < 0)
        return {};
    return {x, y};
}

} // namespace HV50
