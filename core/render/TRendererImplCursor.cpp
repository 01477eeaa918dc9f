// TRendererImpl: the hardware cursor.

#include "compat/D3DDevice.h"
#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"
#include "compat/DeviceFramework.h"
#include "core/base/Log.h"
#include "core/base/ReportDxError.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"
#include "core/render/TTexture.h"

namespace HV50
{

namespace
{

constexpr const char* SourceName = "rendererimpl";

} // namespace

// Loads the texture if nobody has yet, takes its top mip level as a surface and hands that to the
// device. A null texture or a missing device ends the call without a message; later failures are
// logged or reported and leave the method early.
void TRendererImpl::SetCursorImage(const std::shared_ptr<TTexture>& texture, std::int32_t hotSpotX,
                                   std::int32_t hotSpotY)
{
    D3DDevice* device = DeviceFramework::Instance().GetDevice();
    if (texture == nullptr || device == nullptr)
        return;
    if (texture->GetLoadState() == TAsset::NotLoaded)
        texture->LoadAndWait();
    D3DBaseTexture* storage = texture->GetD3DTexture();
    // The type check is what makes the downcast to D3DTexture below valid, since a base texture
    // may also be a cube or volume texture.
    if (storage == nullptr || storage->GetType() != D3DRTYPE_TEXTURE)
    {
        Log("ERROR setting cursor: Cursor surface null.");
        return;
    }
    D3DSurface* surface = nullptr;
    const D3DResult result = static_cast<D3DTexture*>(storage)->GetSurfaceLevel(0, &surface);
    if (D3DFailed(result))
    {
        Log("ERROR setting cursor: GetSurfaceLevel failed.");
        // Every failure is logged, but just running out of video memory goes on to the device
        // error report.
        if (result == D3DERR_OUTOFVIDEOMEMORY)
            ReportDxError(result, SourceName, __LINE__);
        return;
    }
    const D3DResult set = device->SetCursorProperties(static_cast<std::uint32_t>(hotSpotX),
                                                      static_cast<std::uint32_t>(hotSpotY), surface);
    if (D3DFailed(set))
        ReportDxError(set, SourceName, __LINE__);
    // GetSurfaceLevel added a reference, so it is given back here whether or not the device
    // accepted the cursor.
    surface->Release();
}

TPoint TRendererImpl::GetCursorPosition() const
{
    TPoint position;
    if (const HWND window = DeviceFramework::Instance().GetHWND())
        window->GetCursorPos(position.x, position.y);
    // The game view's offset on the back buffer; none while a texture is the target.
    if (TRendererState* state = TRendererState::GetPublished(); state != nullptr && !state->inRenderTarget)
    {
        // Turns window coordinates into game view coordinates: with the view at offset (100, 50),
        // a cursor at (130, 70) is answered as (30, 20).
        const TPoint offset = TRenderer::GetInstance().GetDeviceView().GetPlacement().offset;
        position.x -= offset.x;
        position.y -= offset.y;
    }
    return position;
}

TPoint TRendererImpl::SetCursorPosition(std::int32_t x, std::int32_t y)
{
    // An x of -1 means "do not move": the call then just answers the current position. y is not
    // tested.
    if (x != -1)
        if (D3DDevice* device = DeviceFramework::Instance().GetDevice())
            device->SetCursorPosition(x, y, 0);
    return GetCursorPosition();
}

} // namespace HV50
