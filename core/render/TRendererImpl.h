#pragma once

#include "core/base/TPoint.h"
#include "core/render/TDeviceEventState.h"
#include "core/render/TDeviceStateCache.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class D3DCubeTexture;
class D3DDevice;
class D3DQuery;
class TTexture;
class TVertexArray;

// The only code that draws on the device. Effects and the renderer front end write a pending
// render state through the setters; right before each device draw the back end commits it
// (ApplyState), sending only what differs from what the device is known to hold: first by
// comparing the pending block with the applied one field by field, then state by state through
// process-wide tables of the last value sent. The device is looked up anew for every call
// (DeviceFramework); without one nothing is sent.
//
// Main thread only, under the renderer's device lock.
class TRendererImpl
{
public:
    // Publishes the instance (GetInstance) until it is destroyed.
    TRendererImpl();
    // Releases the back end's device objects and shuts the device framework down, which closes
    // the game window and ends the device.
    ~TRendererImpl();
    TRendererImpl(const TRendererImpl&) = delete;
    TRendererImpl& operator=(const TRendererImpl&) = delete;

    // The live back end, or null.
    static TRendererImpl* GetInstance();

    // Pending state: stored only; nothing reaches the device before the next commit.
    void SetShadeMode(std::int32_t mode); // 1 flat, 2 Gouraud, 3 toon, 4 wireframe
    void SetBlendMode(std::int32_t mode); // TBlendMode
    void SetTextureFilter(std::int32_t filter);
    void SetTextureAddressMode(std::int32_t u, std::int32_t v, std::int32_t stage); // stages 0 to 3
    void SetCullMode(std::int32_t mode);
    void SetTexture(const std::shared_ptr<TTexture>& texture); // stage 0; may be null
    const std::shared_ptr<TTexture>& GetTexture() const { return m_pending.texture; }
    void SetRampTexture(const std::shared_ptr<TTexture>& texture);
    void SetDepthWrite(bool on);
    void SetDepthTest(bool on);
    void SetWriteAlpha(bool on);
    void SetBlendSourceAlpha(bool on);
    void SetAlphaTestRef(std::int32_t reference); // the low byte; 0 alpha test off
    void SetAmbientColor(float red, float green, float blue, float alpha);
    void SetMaterial(const TMaterial& material);
    // Grows the light list with default lights up to the index, then stores the light.
    void SetLight(std::int32_t index, const TLight& light);
    // The whole pending block, for callers that draw with their own states and restore them.
    const TDeviceStateCache& GetPendingState() const { return m_pending; }
    void SetPendingState(const TDeviceStateCache& state) { m_pending = state; }

    // Commits the pending state. Nothing while the device is lost.
    void ApplyState();

    // Specular lighting and clipping off for 2D, on for 3D. Always true.
    bool Begin2dStates();
    bool Begin3dStates();

    // Commit, then draw from the caller's memory. Nothing while the device is lost.
    void Draw(std::uint32_t primitiveType, const TVertexArray& vertices);
    void DrawIndexed(std::uint32_t primitiveType, const TVertexArray& vertices, const std::uint16_t* indices,
                     std::uint32_t indexCount);

    // Begins the scene of a frame: false without a device, while the device is lost, or when the
    // device fails (a lost device is remembered until the next device reset).
    bool BeginDraw();
    // Ends the scene.
    void EndDraw();
    bool IsDeviceValid() const { return !m_deviceLost; }

    // Device capabilities for texture storage and the draw cache; false and 0 without a device.
    bool NeedsSquareTextures() const;
    bool NeedsPow2Textures() const;
    std::uint32_t GetMaxPrimitiveCount() const;

    // Texture storage keeps its byte total here. Returns the new total, which never goes below 0.
    std::int32_t AddTextureBytes(std::int32_t amount);

    // Device events from the platform's device callbacks (main thread): created, then reset and
    // restored at start and after each back-buffer change; lost and destroyed at the end. While
    // the device is lost the background loader is held.
    enum DeviceEvent : std::int32_t
    {
        DeviceRestored = 0, // restoring after a reset is done; always right after DeviceReset
        DeviceReset = 1,
        DeviceCreated = 2,
        DeviceDestroyed = 3,
        DeviceLost = 4,
    };
    void OnDeviceEvent(std::int32_t kind);
    // Render targets: draws go into a texture created as a render target until EndRenderTarget.
    // Called by TRenderer with the device lock taken. False (still on the back buffer) for any
    // other texture or without a device.
    bool SetRenderTarget(const std::shared_ptr<TTexture>& texture);
    void EndRenderTarget();
    // The hardware cursor: the texture's pixels with the hot spot; nothing without a texture.
    void SetCursorImage(const std::shared_ptr<TTexture>& texture, std::int32_t hotSpotX, std::int32_t hotSpotY);
    // The pointer in game-view pixels.
    TPoint GetCursorPosition() const;
    // Moves the device cursor unless x is -1; answers GetCursorPosition.
    TPoint SetCursorPosition(std::int32_t x, std::int32_t y);

    // Texture residency statistics of the device's resource manager: on makes the query (logged
    // when the device offers none), off drops it; the report logs the texture figures. The query
    // also goes with a lost or destroyed device.
    void EnableResourceStats(bool on);
    void ReportResourceStats();

    // Graphics cards whose separate alpha blending is broken; probed once from the adapter's
    // description. False, and not remembered, without a device.
    bool IsMirage3();
    bool IsRadeon9600XT();

private:
    enum Probe : std::int32_t
    {
        CardPresent = 0,
        CardAbsent = 1,
        NotProbed = 2,
    };

    // Forgets every value sent to the device, so the next commit sends everything.
    static void ForgetDeviceStates();
    static void SetRenderStateCached(D3DDevice* device, std::uint32_t state, std::uint32_t value);
    static void SetTextureStageStateCached(D3DDevice* device, std::uint32_t stage, std::uint32_t type,
                                           std::uint32_t value);
    static void SetSamplerStateCached(D3DDevice* device, std::uint32_t sampler, std::uint32_t type,
                                      std::uint32_t value);

    bool ProbeCard(std::int32_t& cache, const char* name);
    bool HasBlendQuirk();
    // Commit steps: each compares one group of fields and sends what changed.
    bool ApplyTexture(D3DDevice* device);
    void ApplyAddressModes(D3DDevice* device);
    void ApplyTextureStages(D3DDevice* device);
    void ApplyDepth(D3DDevice* device);
    // False when enabling a light failed, which ends the commit.
    bool ApplyLights(D3DDevice* device);
    bool SetBlendModeNow(std::int32_t mode);
    void SetFvf(D3DDevice* device, std::int32_t format);
    // Binds the toon-shading shaders, constants and textures in place of a vertex format.
    void PrepareToonDraw(D3DDevice* device);
    // Commits and binds the vertex format; the primitive count (0 when the count draws none).
    std::uint32_t PrepareDraw(D3DDevice* device, std::int32_t format, std::uint32_t primitiveType,
                              std::int32_t elementCount);
    void FinishDraw(D3DDevice* device);
    // Back to the back buffer, its depth surface, render area and viewport.
    void RestoreBackBuffer(D3DDevice* device);
    void BuildNormalisationCubeMap(D3DDevice* device);
    void ReleaseResourceQuery();

    std::int32_t m_quirkMirage3 = NotProbed;
    std::int32_t m_quirkRadeon9600XT = NotProbed;
    bool m_deviceLost = false;
    TDeviceStateCache m_pending;
    TDeviceStateCache m_applied;
    std::int32_t m_textureBytes = 0;
    // Renormalises the normals of the toon path; built at each device reset.
    D3DCubeTexture* m_normalisationCubeMap = nullptr;
    D3DQuery* m_resourceQuery = nullptr; // while resource statistics are collected
    TDeviceEventState m_events;
};

} // namespace HV50
