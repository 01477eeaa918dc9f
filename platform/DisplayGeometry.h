#pragma once

#include "core/base/TPoint.h"

namespace HV50
{

// The back buffer a full-screen letterboxed game asks for on a desktop of another shape: the
// game size widened (or heightened) to the desktop's aspect ratio, so that the game view keeps
// its own shape with bars around it. Within 0.05 of the desktop's ratio the game size is kept.
void LetterboxBackBuffer(int desktopWidth, int desktopHeight, int width, int height, int& backBufferWidth,
                         int& backBufferHeight);

// Whether a window with a client area of width × height fits on the desktop with its frame and
// caption.
bool FitsAsFramedWindow(int desktopWidth, int desktopHeight, int width, int height);

// Where the game view sits, centred, inside a back buffer at least as large; (0, 0) otherwise.
TPoint CentredViewOffset(int backBufferWidth, int backBufferHeight, int width, int height);

} // namespace HV50
