// TRendererImpl: device events and the normalisation cube map built at each reset.

#include "compat/D3DCubeTexture.h"
#include "compat/D3DDevice.h"
#include "compat/DeviceFramework.h"
#include "core/assets/TLoader.h"
#include "core/render/NormalisationCubeMap.h"
#include "core/base/ReportDxError.h"
#include "core/render/TDxTextureData.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"

namespace HV50
{

namespace
{

constexpr const char* SourceName = "rendererimpl";

} // namespace

// Compares the new event with the previous one, kept in m_events.lastDeviceEvent, because some
// steps depend on the order: the cube map is built when a restore directly follows a reset, and
// the loader is parked on the first of several losses. The loaderParked flag pairs each Suspend
// made here with one Resume.
void TRendererImpl::OnDeviceEvent(std::int32_t kind)
{
    D3DDevice* device = DeviceFramework::Instance().GetDevice();
    TLoader* loader = TLoader::GetInstance();
    if (kind == DeviceReset && m_events.loaderParked)
    {
        m_events.loaderParked = false;
        if (loader != nullptr)
            loader->Resume();
    }
    if (m_events.lastDeviceEvent == DeviceReset && kind == DeviceRestored)
    {
        if (m_normalisationCubeMap == nullptr && device != nullptr)
            BuildNormalisationCubeMap(device);
    }
    else if (kind == DeviceLost && m_events.lastDeviceEvent != DeviceLost && !m_events.loaderParked &&
             loader != nullptr)
    {
        // Nothing may create or fill textures until the device is back.
        loader->Suspend();
        m_events.loaderParked = true;
    }
    // Stored after the tests above, which need the previous event; the steps below look at the new
    // kind alone.
    m_events.lastDeviceEvent = kind;

    if (kind == DeviceReset)
    {
        m_deviceLost = false;
        if (TRendererState::GetPublished() != nullptr)
        {
            TDeviceView& view = TRenderer::GetInstance().GetDeviceView();
            view.SetViewport(view.GetRenderArea());
        }
        if (device != nullptr)
            for (std::size_t i = 0; i < m_pending.lights.size(); ++i)
            {
                const D3DResult result = device->LightEnable(static_cast<std::uint32_t>(i), false);
                if (D3DFailed(result))
                    ReportDxError(result, SourceName, __LINE__);
            }
        // The reset device holds defaults: everything is sent anew by the next commit.
        m_applied.Reset();
        ForgetDeviceStates();
    }
    // A reference still held to a back buffer would make the Direct3D 9 device refuse its next
    // reset.
    if (kind == DeviceCreated || kind == DeviceDestroyed || kind == DeviceLost)
        TDeviceEventState::Drop(m_events.savedBackBuffer);
    // Queries must also be gone before a reset. Nothing here creates the query again, so the
    // statistics stay off until EnableResourceStats is called once more.
    if (kind == DeviceDestroyed || kind == DeviceLost)
        ReleaseResourceQuery();
    if ((kind == DeviceDestroyed || kind == DeviceLost) && m_normalisationCubeMap != nullptr)
    {
        m_normalisationCubeMap->Release();
        m_normalisationCubeMap = nullptr;
    }
}

// Expects a non-null device and no existing map, as OnDeviceEvent checks both; the pointer is
// overwritten without a release.
void TRendererImpl::BuildNormalisationCubeMap(D3DDevice* device)
{
    D3DCubeTexture* cube = nullptr;
    const D3DResult result = device->CreateCubeTexture(
        NormalisationCubeEdge, 1, 0, TDxTextureData::GetOpaqueFormat(), D3DPOOL_MANAGED, &cube);
    // On failure the member stays null, so the next restore that follows a reset tries again.
    if (D3DFailed(result))
    {
        ReportDxError(result, SourceName, __LINE__);
        return;
    }
    FillNormalisationCubeMap(*cube);
    // The creation reference passes to the member and is released by OnDeviceEvent when the device
    // is lost or destroyed.
    m_normalisationCubeMap = cube;
}

} // namespace HV50
