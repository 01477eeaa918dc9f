/*
 * Lets a test run code written against D3DDevice and then check what that code did. The test first
 * adjusts the configured answers or arms a device loss, passes the object on as a D3DDevice, and
 * afterwards reads the call log, the last vertex bytes or the bound textures. Configuration, log
 * and device state are plain members of one object with no lock, so the test and the code it
 * drives have to use the device from one thread at a time.
 */
#pragma once

// A drawing device for tests: draws nothing, logs every call with its arguments as one line
// ("SetRenderState(7, 1)"; objects as "texture#12", "surface#3" or "null"), keeps textures in
// memory and answers as a configured device would: which formats exist, whether textures must
// be powers of two or square, the adapter's description, a loss at the next scene start.

#include "compat/D3DDevice.h"
#include "compat/D3DQuery.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace HV50
{

class D3DRecordingDevice final : public D3DDevice
{
public:
    struct Answers
    {
        // Assigning a new list replaces both defaults; use push_back to offer a format in addition
        // to them.
        std::vector<D3DFORMAT> formats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
        // The flags are bits and can be combined with |.
        uint32_t textureCaps =
            0; // D3DPTEXTURECAPS_POW2 and D3DPTEXTURECAPS_SQUAREONLY round texture sizes up
        std::string adapterDescription = "Recording device";
        uint32_t maxPrimitiveCount = 1048575;
        // With figures the resource-manager query is offered; it answers "not ready" once, then them.
        std::optional<D3DDevInfoResourceManager> resourceStats;
    };

    // Explicit because both defaults allow a call with one argument, which would otherwise let a
    // bare integer convert to a device; a single argument sets the width and leaves the height at
    // 600.
    explicit D3DRecordingDevice(uint32_t backBufferWidth = 800, uint32_t backBufferHeight = 600);
    ~D3DRecordingDevice() override;

    // Returns the member itself, so an edit needs no separate step to apply it. The reference
    // lasts as long as the device.
    Answers& GetAnswers() { return answers_; }
    // The next BeginScene answers D3DERR_DEVICELOST; the device stays lost until Reset.
    void LoseAtNextBeginScene() { lossPending_ = true; }

    // This is the live log, not a snapshot: later calls add to it and ClearCalls empties it, so
    // copy it to compare two moments.
    const std::vector<std::string>& GetCalls() const { return calls_; }
    // Empties the log alone; bound textures, last vertices and an armed loss stay. Calling it
    // after setup keeps the setup calls out of later counts.
    void ClearCalls() { calls_.clear(); }
    // Calls whose line starts with `prefix`.
    size_t CountCalls(std::string_view prefix) const;
    // The vertex bytes of the last draw.
    const std::vector<uint8_t>& GetLastVertices() const { return lastVertices_; }
    // Null means either an empty stage or a stage number out of range. No reference is added, so
    // the caller must not Release the result.
    D3DBaseTexture* GetBoundTexture(uint32_t stage) const
    {
        return stage < D3DMaxTextureStages ? textures_[stage] : nullptr;
    }

    D3DResult GetDeviceCaps(D3DCaps* caps) override;
    D3DResult GetAdapterIdentifier(D3DAdapterIdentifier* identifier) override;
    D3DResult CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, D3DFORMAT adapterFormat,
                                uint32_t usage, uint32_t resourceType, D3DFORMAT checkFormat) override;
    D3DResult TestCooperativeLevel() override;
    D3DResult Reset(uint32_t backBufferWidth, uint32_t backBufferHeight) override;
    D3DResult BeginScene() override;
    D3DResult EndScene() override;
    D3DResult Present() override;
    D3DResult Clear(uint32_t count, const D3DRect* rects, uint32_t flags, D3DCOLOR colour, float z,
                    uint32_t stencil) override;
    D3DResult SetRenderState(uint32_t state, uint32_t value) override;
    D3DResult GetRenderState(uint32_t state, uint32_t* value) override;
    D3DResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
    D3DResult SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override;
    D3DResult SetTexture(uint32_t stage, D3DBaseTexture* texture) override;
    D3DResult SetTransform(uint32_t transform, const D3DMatrix* matrix) override;
    D3DResult GetTransform(uint32_t transform, D3DMatrix* matrix) override;
    D3DResult SetViewport(const D3DViewport* viewport) override;
    D3DResult GetViewport(D3DViewport* viewport) override;
    D3DResult SetScissorRect(const D3DRect* rect) override;
    D3DResult LightEnable(uint32_t index, bool enable) override;
    D3DResult SetLight(uint32_t index, const D3DLight* light) override;
    D3DResult SetMaterial(const D3DMaterial* material) override;
    D3DResult SetFVF(uint32_t fvf) override;
    D3DResult CreateVertexDeclaration(const D3DVertexElement* elements,
                                      D3DVertexDeclaration** declaration) override;
    D3DResult SetVertexDeclaration(D3DVertexDeclaration* declaration) override;
    D3DResult CreateVertexShader(const char* source, D3DVertexShader** shader) override;
    D3DResult CreatePixelShader(const char* source, D3DPixelShader** shader) override;
    D3DResult SetVertexShader(D3DVertexShader* shader) override;
    D3DResult SetPixelShader(D3DPixelShader* shader) override;
    // Counts are in vectors of four floats, not in floats: startRegister 4 with vector4Count 3
    // covers registers 4 to 6 and 12 floats of data.
    D3DResult SetVertexShaderConstantF(uint32_t startRegister, const float* data,
                                       uint32_t vector4Count) override;
    D3DResult SetPixelShaderConstantF(uint32_t startRegister, const float* data,
                                      uint32_t vector4Count) override;
    // The size of the vertex data is not passed and follows from the primitive type: two triangles
    // take 6 vertices as a list but 4 as a strip, so at stride 24 that is 144 or 96 bytes.
    D3DResult DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                              uint32_t stride) override;
    D3DResult DrawIndexedPrimitiveUP(uint32_t primitiveType, uint32_t minVertexIndex, uint32_t vertexCount,
                                     uint32_t primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                     const void* vertices, uint32_t stride) override;
    D3DResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                            D3DFORMAT format, uint32_t pool, D3DTexture** texture) override;
    D3DResult CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                uint32_t pool, D3DCubeTexture** texture) override;
    D3DResult CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t pool,
                                          D3DSurface** surface) override;
    D3DResult CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                        uint32_t multiSample, uint32_t multiSampleQuality, bool discard,
                                        D3DSurface** surface) override;
    D3DResult GetRenderTargetData(D3DSurface* renderTarget, D3DSurface* destination) override;
    D3DResult GetRenderTarget(uint32_t index, D3DSurface** surface) override;
    D3DResult SetRenderTarget(uint32_t index, D3DSurface* surface) override;
    D3DResult GetDepthStencilSurface(D3DSurface** surface) override;
    D3DResult SetDepthStencilSurface(D3DSurface* surface) override;
    D3DResult SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, D3DSurface* image) override;
    void SetCursorPosition(int32_t x, int32_t y, uint32_t flags) override;
    bool ShowCursor(bool show) override;
    D3DResult SetDialogBoxMode(bool enable) override;
    D3DResult CreateQuery(uint32_t type, D3DQuery** query) override;

private:
    // The attribute makes the compiler check arguments against the format. Its positions are 2 and
    // 3 because the implicit this counts as argument 1. A std::string cannot go through the
    // variable arguments; pass its c_str().
    void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool HasFormat(D3DFORMAT format) const;
    void ReleaseAll();

    Answers answers_;
    std::vector<std::string> calls_;
    // Held as raw bytes because the vertex layout varies with the stride of the draw.
    std::vector<uint8_t> lastVertices_;

    // These raw pointers release nothing by themselves. A held reference has to be given up with
    // Release or swapped through Assign, which adds the new reference before dropping the old one;
    // if the same object is assigned again with one reference left, the count goes 1, 2, 1 and the
    // object survives.
    D3DSurface* backBuffer_ = nullptr;
    D3DSurface* autoDepthStencil_ = nullptr;
    D3DSurface* renderTarget_ = nullptr;
    D3DSurface* depthStencil_ = nullptr;
    // A stage number must be checked against D3DMaxTextureStages before it is used as an index, as
    // GetBoundTexture does.
    D3DBaseTexture* textures_[D3DMaxTextureStages] = {};
    // Holds D3DRS_COUNT entries, so the highest valid index is D3DRS_COUNT - 1.
    uint32_t renderStates_[D3DRS_COUNT] = {};
    // The initialiser gives all-zero matrices, not identity ones.
    D3DMatrix transforms_[3] = {}; // world, view, projection
    D3DViewport viewport_{};
    // A flag, not a counter: arming twice before a scene starts still asks for one loss. It is
    // separate from lost_ so that the device keeps working between arming and the next BeginScene.
    bool lossPending_ = false;
    bool lost_ = false;
    bool cursorShown_ = true;
};

} // namespace HV50
