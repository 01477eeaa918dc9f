#pragma once

#include "core/base/TColor.h"
#include "core/base/TMat4.h"
#include "core/base/TRect.h"
#include "core/base/TString.h"
#include "core/render/TDeviceView.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class T2dEffect;
class TEffect;
class TRendererImpl;
class TRendererState;
class TTexture;
class TVertexArray;

// The engine's single drawing interface. A frame is a drawing block opened by BeginDraw and
// closed by EndDraw; inside it at most one of 2D and 3D mode is active. The draw calls walk the
// current effect chain and feed the draw cache, which the renderer flushes before anything that
// changes what a batch means (effect, bound pixels, transforms, viewport, clip, depth clear).
// Everything that touches the device is left to the back end (TRendererImpl) and the device
// view (TDeviceView).
//
// Main thread only. The device lock is held from a successful BeginDraw to EndDraw.
class TRenderer
{
public:
    // The platform timer in milliseconds. Until the platform installs its own, a steady clock.
    using TTimer = std::uint32_t (*)();

    static TRenderer& GetInstance();
    static void DestroyInstance();
    static void SetTimer(TTimer timer);

    TRenderer(const TRenderer&) = delete;
    TRenderer& operator=(const TRenderer&) = delete;

    TRendererState& GetState() { return *m_state; }
    TRendererImpl& GetImpl() { return *m_impl; }
    TDeviceView& GetDeviceView() { return m_view; }

    bool IsDrawing() const;
    bool IsIn2d() const;
    bool IsIn3d() const;
    bool IsDrawingToBackBuffer() const;
    std::shared_ptr<T2dEffect> GetDefault2dEffect() const;

    // A frame on the back buffer. False (nothing opened, lock free) when a block is already open
    // or the device cannot begin a scene.
    bool BeginDraw();
    void EndDraw();
    // Drawing into a render-target texture; false (lock untouched) inside an open block. The
    // depth buffer is cleared to 1 whether or not the switch succeeded.
    bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture);
    void EndRenderTarget();
    bool Begin2d();
    void End2d();
    bool Begin3d();
    void End3d();

    // Ignored in 2D mode, where the default 2D effect stays bound for the whole block.
    void SetEffect(const std::shared_ptr<TEffect>& effect);
    // Primitive types are the device's (4 triangle list, 6 triangle fan, ...).
    void DrawVertices(std::uint32_t primitiveType, const TVertexArray& vertices);
    void DrawIndexedVertices(std::uint32_t primitiveType, const TVertexArray& vertices,
                             const std::uint16_t* indices, std::uint32_t indexCount);
    // Fills a rectangle of the current viewport with the colour, written unblended, clipped to
    // the game's screen (options "width" and "height"). Outside a block it opens its own frame.
    // With a target texture: a render target is drawn into through its own block (which fails,
    // logged, inside an open block); any other texture gets the rectangle, clamped to it, written
    // into its locked pixels.
    void FillRect(const TRect& rect, const TColor& colour, const std::shared_ptr<TTexture>& target = nullptr);

    // "fps" (statistics log on or off), "initcache" (size the draw cache for the device),
    // "width" and "height" (the game's screen), "failure" (logged).
    void SetOption(const TString& key, const TString& value);
    // "gfxnull": "1" without a device or while shutting down, else "0". Other keys: empty.
    TString GetOption(const TString& key) const;
    // Flips the debug overlay; answers whether it was on.
    bool ToggleDebugInfo();

    // Transforms (each flushes first and ends the matching 2D default).
    void SetWorldMatrix(const TMat4& matrix);
    void SetViewMatrix(const TMat4& matrix);
    void SetProjectionMatrix(const TMat4& matrix);
    void GetWorldMatrix(TMat4& out) const { out = WorldMatrix(); }
    void GetViewMatrix(TMat4& out) const { out = ViewMatrix(); }
    void GetProjectionMatrix(TMat4& out) const { out = ProjectionMatrix(); }
    TMat4 WorldMatrix() const;
    TMat4 ViewMatrix() const;
    TMat4 ProjectionMatrix() const;
    // The 2D projection of the current viewport: game pixels, y down.
    void SetOrthoProjection(float nearZ, float farZ);
    TColor GetAmbientColor() const { return TColor(0.0f, 0.0f, 0.0f, -1.0f); }

    // Viewports: the top of the stack mirrors the current viewport; the base entry is never
    // popped.
    TRect GetViewport() const;
    void SetViewport(const TRect& viewport);
    void PushViewport(const TRect& viewport);
    void PopViewport();
    // Clip rectangles: the same stack discipline; (0, 0, 0, 0) while the stack is empty.
    void PushClipRect(const TRect& clip);
    void PopClipRect();
    TRect GetClipRect() const;
    void ClearDepth(float z);

private:
    TRenderer();
    ~TRenderer();

    void SetTransform(std::uint32_t transform, const TMat4& matrix);
    void Flush();
    void DrawThroughEffects(std::uint32_t primitiveType, const TVertexArray& vertices,
                            const std::uint16_t* indices, std::uint32_t indexCount);
    // The fill itself, in pixels of the current viewport's target, already clipped.
    void FillOnDevice(TRect rect, const TColor& colour);
    void FillRenderTarget(const TRect& rect, const TColor& colour, const std::shared_ptr<TTexture>& target);
    static void FillPixels(const TRect& rect, const TColor& colour, TTexture& target);
    void DrawDebugOverlay();

    std::unique_ptr<TRendererState> m_state;
    std::unique_ptr<TRendererImpl> m_impl;
    TDeviceView m_view;
};

} // namespace HV50
