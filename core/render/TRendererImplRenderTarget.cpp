// TRendererImpl: drawing into a texture.

#include "compat/D3DDevice.h"
#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"
#include "compat/DeviceFramework.h"
#include "core/base/Log.h"
#include "core/base/ReportDxError.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TSurfaceTexture.h"
#include "core/render/TTextureData.h"

namespace HV50
{

namespace
{

constexpr const char* SourceName = "rendererimpl";

// Reports a failed call and answers whether it succeeded. The line is a parameter so that the
// report points at the caller rather than at this helper.
bool Check(D3DResult result, int line)
{
    if (D3DSucceeded(result))
        return true;
    ReportDxError(result, SourceName, line);
    return false;
}

// The device texture of a surface texture created as a render target, else null.
D3DTexture* RenderTargetStorage(const std::shared_ptr<TTexture>& texture)
{
    // The class check comes first because the static_cast below is valid only for a
    // TSurfaceTexture.
    if (texture == nullptr || !texture->IsKindOf(TSurfaceTexture::ClassId()))
        return nullptr;
    const TTextureData* data = static_cast<const TSurfaceTexture&>(*texture).GetData();
    if (!data->HasFlag(TTextureData::RenderTarget))
        return nullptr;
    return static_cast<D3DTexture*>(data->GetDeviceTexture());
}

} // namespace

// Redirects drawing to the texture and opens a scene on it. After true the caller must finish with
// EndRenderTarget; after false there is nothing to end. The old target, depth surface and render
// area have one slot each in m_events, so these blocks must not be nested.
bool TRendererImpl::SetRenderTarget(const std::shared_ptr<TTexture>& texture)
{
    D3DTexture* storage = RenderTargetStorage(texture);
    if (storage == nullptr)
        return false;
    D3DDevice* device = DeviceFramework::Instance().GetDevice();
    if (device == nullptr)
    {
        Log("BeginRenderTarget called with no D3D device active.");
        return false;
    }
    // GetRenderTarget overwrites the pointer and adds a reference, so one left from before has to
    // be released first.
    TDeviceEventState::Drop(m_events.savedBackBuffer);
    if (!Check(device->GetRenderTarget(0, &m_events.savedBackBuffer), __LINE__))
        return false;
    D3DSurface* surface = nullptr;
    if (!Check(storage->GetSurfaceLevel(0, &surface), __LINE__))
    {
        // Nothing was switched: the back buffer stays the target.
        TDeviceEventState::Drop(m_events.savedBackBuffer);
        return false;
    }

    TRenderer& renderer = TRenderer::GetInstance();
    TDeviceView& view = renderer.GetDeviceView();
    const auto width = static_cast<std::int32_t>(texture->GetWidth());
    const auto height = static_cast<std::int32_t>(texture->GetHeight());
    // Saved before the view is changed; RestoreBackBuffer puts it back and also pops the viewport
    // pushed below.
    m_events.savedRenderArea = view.GetRenderArea();
    TRect area = view.GetRenderArea();
    area.right = width;
    area.bottom = height;
    view.SetRenderArea(area);
    view.SetDrawingToTexture(true);
    renderer.PushViewport(TRect(0, 0, width, height));

    std::uint32_t storageWidth = 0;
    std::uint32_t storageHeight = 0;
    texture->GetStorageSize(storageWidth, storageHeight);
    // The storage can exceed the picture, for example a 100 x 60 image kept in a 128 x 64 texture.
    const bool largerStorage = storageWidth > static_cast<std::uint32_t>(width) ||
                               storageHeight > static_cast<std::uint32_t>(height);
    // Direct3D 9 wants a depth surface at least as large as the colour target and with the same
    // multisampling. The current one may fail either test, so a plain one of the storage size
    // takes its place.
    if (largerStorage || DeviceFramework::Instance().GetDeviceSettings().multiSampleType != 0)
    {
        TDeviceEventState::Drop(m_events.savedDepthSurface);
        Check(device->GetDepthStencilSurface(&m_events.savedDepthSurface), __LINE__);
        D3DSurface* depth = nullptr;
        // A 16-bit depth format is tried first and its failure is not reported, because the 32-bit
        // one gets a chance next. If both fail, the current depth surface stays bound.
        if (D3DFailed(device->CreateDepthStencilSurface(storageWidth, storageHeight, D3DFMT_D16, 0, 0, true,
                                                        &depth)))
            Check(device->CreateDepthStencilSurface(storageWidth, storageHeight, D3DFMT_D32, 0, 0, true,
                                                    &depth),
                  __LINE__);
        if (depth != nullptr)
        {
            Check(device->SetDepthStencilSurface(depth), __LINE__);
            // The device holds its own reference to the bound depth surface, so the local one can
            // go.
            depth->Release();
        }
    }
    Check(device->SetRenderTarget(0, surface), __LINE__);
    // Must follow the switch: Direct3D 9 resets the viewport to the full target, here the storage
    // size, whenever target 0 is set.
    renderer.SetViewport(TRect(0, 0, width, height));
    surface->Release();

    if (BeginDraw())
        return true;
    // The scene could not start: undo the switch, so that the back buffer is drawn on again.
    RestoreBackBuffer(device);
    return false;
}

void TRendererImpl::EndRenderTarget()
{
    D3DDevice* device = DeviceFramework::Instance().GetDevice();
    if (device == nullptr)
    {
        Log("EndRenderTarget called with no D3D device active.");
        return;
    }
    // The scene is closed while the texture is still the target; only then is the back buffer put
    // back.
    EndDraw();
    RestoreBackBuffer(device);
}

// Undoes SetRenderTarget, both at the regular end and when the scene could not start. Slots that
// are null are skipped: the depth slot when no replacement was needed, the back buffer slot when a
// device event has dropped it. The view's area, flag and viewport are restored in either case.
void TRendererImpl::RestoreBackBuffer(D3DDevice* device)
{
    if (m_events.savedDepthSurface != nullptr)
    {
        Check(device->SetDepthStencilSurface(m_events.savedDepthSurface), __LINE__);
        TDeviceEventState::Drop(m_events.savedDepthSurface);
    }
    if (m_events.savedBackBuffer != nullptr)
    {
        Check(device->SetRenderTarget(0, m_events.savedBackBuffer), __LINE__);
        TDeviceEventState::Drop(m_events.savedBackBuffer);
    }
    TRenderer& renderer = TRenderer::GetInstance();
    TDeviceView& view = renderer.GetDeviceView();
    view.SetRenderArea(m_events.savedRenderArea);
    view.SetDrawingToTexture(false);
    renderer.PopViewport();
}

} // namespace HV50
