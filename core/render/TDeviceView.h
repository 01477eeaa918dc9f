#pragma once

#include "core/base/TMat4.h"
#include "core/base/TRect.h"
#include "core/render/DeviceViewport.h"

#include <cstdint>

namespace HV50
{

// Where drawing lands on the device: the render area of the current target, the viewport, the
// clip rectangle and the three transforms. On the back buffer rectangles are moved to the
// platform's centred game view (and scaled when hosted); inside a render target they are used
// as they are. Without a device nothing is sent.
class TDeviceView
{
public:
    // The platform tells where the game view sits whenever it changes.
    void SetPlacement(const TViewPlacement& placement) { m_placement = placement; }
    const TViewPlacement& GetPlacement() const { return m_placement; }
    void SetDrawingToTexture(bool toTexture) { m_toTexture = toTexture; }

    // The render area becomes (0, 0, width, height) and the viewport covers it.
    void SetScreenSize(std::int32_t width, std::int32_t height);
    const TRect& GetRenderArea() const { return m_renderArea; }
    void SetRenderArea(const TRect& area) { m_renderArea = area; }

    // Stores the viewport and sets it on the device; a refused one leaves the previous one in
    // force. False when refused or without a device.
    bool SetViewport(const TRect& viewport);
    const TRect& GetViewport() const { return m_viewport; }
    // Sets the scissor rectangle, and scissor testing only when the rectangle cuts the area.
    void SetClipRect(const TRect& clip);
    const TRect& GetClipRect() const { return m_clipRect; }
    // Clears the depth of the whole render area to z.
    void ClearDepth(float z);
    // The 2D projection of the current viewport (game pixels, y down) as the projection.
    void SetOrthoProjection(float nearZ, float farZ);

    // D3DTS_WORLD, D3DTS_VIEW or D3DTS_PROJECTION.
    void SetTransform(std::uint32_t transform, const TMat4& matrix);
    // The device's transform; identity without a device.
    TMat4 GetTransform(std::uint32_t transform) const;

private:
    TViewPlacement ActivePlacement() const;

    TViewPlacement m_placement;
    bool m_toTexture = false;
    TRect m_renderArea;
    TRect m_viewport;
    TRect m_clipRect;
};

} // namespace HV50
