/*
 * Cleans up the state kept across device events: Drop clears each pointer after its release, so
 * repeating it is harmless, and a parked loader resumes if it still exists.
 */
#include "core/render/TDeviceEventState.h"

#include "compat/D3DSurface.h"
#include "core/assets/TLoader.h"

namespace HV50
{

TDeviceEventState::~TDeviceEventState()
{
    Drop(savedBackBuffer);
    Drop(savedDepthSurface);
    if (loaderParked)
        if (TLoader* loader = TLoader::GetInstance())
            loader->Resume();
}

void TDeviceEventState::Drop(D3DSurface*& surface)
{
    if (surface != nullptr)
        surface->Release();
    surface = nullptr;
}

} // namespace HV50
