#pragma once

// The drawing device the renderer talks to, shaped like the Direct3D 9 device calls the engine
// makes: states addressed by their Direct3D numbers, result codes in Direct3D's numbering.
// Two implementations exist: GLDevice (OpenGL, see GLDevice.h) and D3DRecordingDevice (a fake
// that logs every call, for tests).
//
// Conventions of every implementation: y grows downwards with row 0 at the top of every
// picture, depth runs from 0 to 1, pixel centres sit on integer coordinates, and a flat-shaded
// primitive takes the colour of its first vertex.
//
// Objects come back through out-parameters holding one reference; the caller releases it.
// Texture creation, locking and unlocking may happen on any thread (under the caller's device
// lock); every other call belongs to the thread that created the device.

#include "compat/D3DTypes.h"

#include <cstdint>

namespace HV50
{

class D3DBaseTexture;
class D3DTexture;
class D3DCubeTexture;
class D3DSurface;
class D3DVertexShader;
class D3DPixelShader;
class D3DVertexDeclaration;
class D3DQuery;

class D3DDevice
{
public:
    virtual ~D3DDevice() = default;

    // Adapter and capabilities.
    virtual D3DResult GetDeviceCaps(D3DCaps* caps) = 0;
    virtual D3DResult GetAdapterIdentifier(D3DAdapterIdentifier* identifier) = 0;
    virtual D3DResult CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, D3DFORMAT adapterFormat,
                                        uint32_t usage, uint32_t resourceType, D3DFORMAT checkFormat) = 0;

    // Device life: D3D_OK while usable; D3DERR_DEVICELOST / D3DERR_DEVICENOTRESET after a loss
    // until Reset, which also resizes the back buffer.
    virtual D3DResult TestCooperativeLevel() = 0;
    virtual D3DResult Reset(uint32_t backBufferWidth, uint32_t backBufferHeight) = 0;

    // Frames.
    virtual D3DResult BeginScene() = 0;
    virtual D3DResult EndScene() = 0;
    virtual D3DResult Present() = 0;
    // Clears the viewport (and only the viewport), limited to `rects` when count is not 0.
    virtual D3DResult Clear(uint32_t count, const D3DRect* rects, uint32_t flags, D3DCOLOR colour, float z,
                            uint32_t stencil) = 0;

    // States.
    virtual D3DResult SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual D3DResult GetRenderState(uint32_t state, uint32_t* value) = 0;
    virtual D3DResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
    virtual D3DResult SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) = 0;
    virtual D3DResult SetTexture(uint32_t stage, D3DBaseTexture* texture) = 0;
    virtual D3DResult SetTransform(uint32_t transform, const D3DMatrix* matrix) = 0;
    virtual D3DResult GetTransform(uint32_t transform, D3DMatrix* matrix) = 0;
    virtual D3DResult SetViewport(const D3DViewport* viewport) = 0;
    virtual D3DResult GetViewport(D3DViewport* viewport) = 0;
    virtual D3DResult SetScissorRect(const D3DRect* rect) = 0;
    virtual D3DResult LightEnable(uint32_t index, bool enable) = 0;
    virtual D3DResult SetLight(uint32_t index, const D3DLight* light) = 0;
    virtual D3DResult SetMaterial(const D3DMaterial* material) = 0;

    // Vertex input and shaders. Shaders are GLSL 1.20 texts; see GLDevice.h for their contract.
    virtual D3DResult SetFVF(uint32_t fvf) = 0;
    virtual D3DResult CreateVertexDeclaration(const D3DVertexElement* elements,
                                              D3DVertexDeclaration** declaration) = 0;
    virtual D3DResult SetVertexDeclaration(D3DVertexDeclaration* declaration) = 0;
    virtual D3DResult CreateVertexShader(const char* source, D3DVertexShader** shader) = 0;
    virtual D3DResult CreatePixelShader(const char* source, D3DPixelShader** shader) = 0;
    virtual D3DResult SetVertexShader(D3DVertexShader* shader) = 0;
    virtual D3DResult SetPixelShader(D3DPixelShader* shader) = 0;
    virtual D3DResult SetVertexShaderConstantF(uint32_t startRegister, const float* data,
                                               uint32_t vector4Count) = 0;
    virtual D3DResult SetPixelShaderConstantF(uint32_t startRegister, const float* data,
                                              uint32_t vector4Count) = 0;

    // Draws from the caller's memory; indices are 16-bit (D3DFMT_INDEX16).
    virtual D3DResult DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                                      uint32_t stride) = 0;
    virtual D3DResult DrawIndexedPrimitiveUP(uint32_t primitiveType, uint32_t minVertexIndex,
                                             uint32_t vertexCount, uint32_t primitiveCount,
                                             const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                             uint32_t stride) = 0;

    // Textures and surfaces.
    virtual D3DResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                    D3DFORMAT format, uint32_t pool, D3DTexture** texture) = 0;
    virtual D3DResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                        uint32_t pool, D3DCubeTexture** texture) = 0;
    virtual D3DResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                                  uint32_t pool, D3DSurface** surface) = 0;
    virtual D3DResult CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                                uint32_t multiSample, uint32_t multiSampleQuality,
                                                bool discard, D3DSurface** surface) = 0;
    // Copies a render target's pixels into a surface of the same size made by
    // CreateOffscreenPlainSurface.
    virtual D3DResult GetRenderTargetData(D3DSurface* renderTarget, D3DSurface* destination) = 0;
    // As GetRenderTargetData where only rows [firstRow, firstRow + rowCount) are wanted: those
    // rows are copied; a device may copy more.
    virtual D3DResult GetRenderTargetRows(D3DSurface* renderTarget, D3DSurface* destination,
                                          uint32_t /*firstRow*/, uint32_t /*rowCount*/)
    {
        return GetRenderTargetData(renderTarget, destination);
    }

    // Render targets: index 0 only. The back buffer is the first render target.
    virtual D3DResult GetRenderTarget(uint32_t index, D3DSurface** surface) = 0;
    virtual D3DResult SetRenderTarget(uint32_t index, D3DSurface* surface) = 0;
    virtual D3DResult GetDepthStencilSurface(D3DSurface** surface) = 0;
    virtual D3DResult SetDepthStencilSurface(D3DSurface* surface) = 0;

    // Hardware cursor: the image is a 32-bit surface (texture level or plain surface); positions
    // are back-buffer pixels.
    virtual D3DResult SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, D3DSurface* image) = 0;
    virtual void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) = 0;
    virtual bool ShowCursor(bool show) = 0;
    virtual D3DResult SetDialogBoxMode(bool enable) = 0;

    virtual D3DResult CreateQuery(uint32_t type, D3DQuery** query) = 0;
};

} // namespace HV50
