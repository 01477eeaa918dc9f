#pragma once

#include "compat/D3DTypes.h"
#include "core/base/TMat4.h"
#include "core/base/TPoint.h"
#include "core/base/TRect.h"

namespace HV50
{

// Where the game view sits on the back buffer. On a render target the offset is (0, 0).
struct TViewPlacement
{
    TPoint offset;       // top-left of the centred game view
    bool hosted = false; // running inside a host window: viewports are scaled
    float scale = 1.0f;  // the host's view scale
    int backBufferWidth = 0;
    int backBufferHeight = 0;
};

// The device viewport of a game-space rectangle: clamped to the render area, moved by the view
// offset and, when hosted, scaled and kept inside the back buffer. Never negative.
D3DViewport ComputeDeviceViewport(const TRect& rect, const TRect& renderArea,
                                  const TViewPlacement& placement);

// True when the clip rectangle cuts into the render area on any side, so that scissor testing
// is needed.
bool ClipCutsArea(const TRect& clip, const TRect& renderArea);

// The 2D projection of a viewport: game pixels with y growing downwards and pixel centres on
// integer coordinates, limited to the part of the viewport inside the render area.
TMat4 ComputeOrthoProjection(const TRect& viewport, const TRect& renderArea, float nearZ, float farZ);

} // namespace HV50
