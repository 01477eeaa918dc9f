#pragma once

#include "core/base/TRect.h"

#include <cstdint>

namespace HV50
{

class D3DSurface;

// What the back end keeps across device events and render-target blocks. Ending it releases the
// saved surfaces and lets a loader held for a lost device go on.
struct TDeviceEventState
{
    TDeviceEventState() = default;
    ~TDeviceEventState();
    TDeviceEventState(const TDeviceEventState&) = delete;
    TDeviceEventState& operator=(const TDeviceEventState&) = delete;

    // Releases and clears one saved surface.
    static void Drop(D3DSurface*& surface);

    std::int32_t lastDeviceEvent = 0;
    bool loaderParked = false; // the loader is suspended while the device is lost
    TRect savedRenderArea;
    D3DSurface* savedBackBuffer = nullptr;   // while a texture is the render target
    D3DSurface* savedDepthSurface = nullptr; // while a render target has a depth surface of its own
};

} // namespace HV50
