/*
 * Turns viewports, clip rectangles and matrices given in render-area coordinates into device
 * calls. The render area, viewport and clip are remembered here, and the active placement shifts
 * them to where the game view lies on the device. The device is fetched anew for each operation,
 * and without one the device work is skipped. The render area must be set first, then the
 * viewport, because the later calculations read them.
 */
#include "core/render/TDeviceView.h"

#include "compat/D3DDevice.h"
#include "compat/DeviceFramework.h"
#include "core/base/ReportDxError.h"

#include <algorithm>
#include <cstring>

namespace HV50
{

namespace
{

D3DDevice* Device()
{
    return DeviceFramework::Instance().GetDevice();
}

// The caller passes its own line, so the report points at the failing call and not at this helper.
void Check(D3DResult result, int line)
{
    if (D3DFailed(result))
        ReportDxError(result, __FILE__, line);
}

} // namespace

TViewPlacement TDeviceView::ActivePlacement() const
{
    // A texture has no game view inside it: no offset, no host scaling.
    return m_toTexture ? TViewPlacement{} : m_placement;
}

void TDeviceView::SetScreenSize(std::int32_t width, std::int32_t height)
{
    // Stored first because SetViewport computes the device viewport from it; it stays set even if
    // that call fails.
    m_renderArea = TRect(0, 0, width, height);
    SetViewport(m_renderArea);
}

bool TDeviceView::SetViewport(const TRect& viewport)
{
    D3DDevice* device = Device();
    if (device == nullptr)
        return false;
    const D3DViewport deviceViewport = ComputeDeviceViewport(viewport, m_renderArea, ActivePlacement());
    const D3DResult result = device->SetViewport(&deviceViewport);
    if (D3DFailed(result))
    {
        ReportDxError(result, __FILE__, __LINE__);
        return false;
    }
    // Remembered only once the device has accepted it, and without the placement offset, because
    // SetOrthoProjection works from this value.
    m_viewport = viewport;
    return true;
}

void TDeviceView::SetClipRect(const TRect& clip)
{
    // Kept even when there is no device to receive it.
    m_clipRect = clip;
    D3DDevice* device = Device();
    if (device == nullptr)
        return;
    const TPoint offset = ActivePlacement().offset;
    // With an offset of (100, 20), a clip from (10, 10) to (50, 50) becomes (110, 30) to (150,
    // 70).
    const D3DRect scissor = {clip.left + offset.x, clip.top + offset.y, clip.right + offset.x,
                             clip.bottom + offset.y};
    Check(device->SetScissorRect(&scissor), __LINE__);
    // The test uses the clip without its offset, as the render area has none either.
    Check(device->SetRenderState(D3DRS_SCISSORTESTENABLE, ClipCutsArea(clip, m_renderArea) ? 1 : 0),
          __LINE__);
}

void TDeviceView::ClearDepth(float z)
{
    D3DDevice* device = Device();
    if (device == nullptr)
        return;
    D3DViewport old{};
    Check(device->GetViewport(&old), __LINE__);
    // Direct3D limits Clear to the current viewport, so it is widened for the clear and then
    // restored. The lower bound of 0 keeps a reversed area from becoming a huge unsigned size.
    const D3DViewport whole = {
        0,
        0,
        static_cast<std::uint32_t>(std::max(m_renderArea.right - m_renderArea.left, 0)),
        static_cast<std::uint32_t>(std::max(m_renderArea.bottom - m_renderArea.top, 0)),
        old.MinZ,
        old.MaxZ};
    Check(device->SetViewport(&whole), __LINE__);
    Check(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, z, 0), __LINE__);
    Check(device->SetViewport(&old), __LINE__);
}

void TDeviceView::SetOrthoProjection(float nearZ, float farZ)
{
    // Reads the remembered viewport, so a projection set before a viewport change does not follow
    // it.
    SetTransform(D3DTS_PROJECTION, ComputeOrthoProjection(m_viewport, m_renderArea, nearZ, farZ));
}

void TDeviceView::SetTransform(std::uint32_t transform, const TMat4& matrix)
{
    D3DDevice* device = Device();
    if (device == nullptr)
        return;
    D3DMatrix deviceMatrix;
    // A raw copy, which relies on both matrix types storing their elements in the same order and
    // size.
    std::memcpy(deviceMatrix.m, matrix.m, sizeof(deviceMatrix.m));
    Check(device->SetTransform(transform, &deviceMatrix), __LINE__);
}

TMat4 TDeviceView::GetTransform(std::uint32_t transform) const
{
    TMat4 matrix;
    D3DDevice* device = Device();
    if (device == nullptr)
        return matrix;
    D3DMatrix deviceMatrix;
    const D3DResult result = device->GetTransform(transform, &deviceMatrix);
    if (D3DFailed(result))
        ReportDxError(result, __FILE__, __LINE__);
    else
        std::memcpy(matrix.m, deviceMatrix.m, sizeof(matrix.m));
    // Without a device, or after a failed read, this is still the default-constructed matrix.
    return matrix;
}

} // namespace HV50
