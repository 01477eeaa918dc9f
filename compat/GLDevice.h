#pragma once

// The drawing device over OpenGL 2.1 (compatibility profile, fixed function; GLSL only for the
// engine's shader pairs). Render targets are framebuffer objects holding pictures with row 0 at
// the top. Frames are drawn straight into the window (rows flipped, as the window counts them
// from the bottom) while it has the back buffer's size; otherwise into a framebuffer object of
// the back buffer's size that Present scales onto the window (letterboxed, the right way up).
// Where nothing can show the window, frames stay in that framebuffer object for reading back.
// OpenGL is called from the creating thread only: textures made or filled elsewhere are
// uploaded when next bound, and released ones are deleted at the next call on this thread.
//
// Shader contract: a vertex shader text is GLSL 1.20 without a #version line; it reads
// gl_Vertex, gl_Normal and gl_MultiTexCoord0 (laid out by the vertex declaration) and the
// constants `vsConstants[32]`, and writes gl_Position in Direct3D's clip space (the device
// turns it into OpenGL's). A pixel shader text reads `psConstants[8]` and the samplers
// `sampler0`..`sampler3` (declared by the shader with the type bound to that stage).

#include "compat/D3DDevice.h"
#include "compat/D3DReleaseQueue.h"
#include "compat/GLProgramCache.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;

namespace HV50
{

struct WindowMap;

class GLDevice final : public D3DDevice
{
public:
    // Needs the window's OpenGL context current on the calling thread; null (logged) when the
    // context lacks framebuffer objects or BGRA vertex colours.
    static std::unique_ptr<GLDevice> Create(SDL_Window* window, uint32_t backBufferWidth,
                                            uint32_t backBufferHeight);
    ~GLDevice() override;

    // Test hook: the next BeginScene answers D3DERR_DEVICELOST and the device stays lost until
    // Reset, so that the engine's restore paths run.
    void SimulateDeviceLoss() { lossPending_ = true; }

    // Test hook: treat the window as shown even where the video driver shows none, so that
    // frames take the window's paths (straight in, or scaled onto it) and Present swaps.
    void SimulateShownWindow();

    // Takes the window's size as it is now for the frames to come: a window can change its size
    // as it shows, which a frame only notices at its Present.
    void FollowWindowSize() { ChooseFramePath(); }

    // Whether frames are drawn straight into the window (else into the back buffer's own
    // framebuffer object).
    bool DrawsIntoWindow() const { return drawsIntoWindow_; }

    // Whether Present copies the back buffer onto a window of another size (rather than drawing
    // straight into the window, or into a window nothing shows).
    bool CopiesOntoWindow() const { return windowShown_ && !drawsIntoWindow_; }

    // Copies the back buffer onto the window as Present does, without swapping it to the
    // screen, so that the copy's one-time work (a software rasteriser compiles it on first use)
    // is done before the first frame. The next Present copies over it. Needs the context current
    // on the calling thread, which may be another thread while the drawing thread leaves the
    // context alone.
    void PreparePresent();

    // How Present shows a back buffer of another shape than the window: fitted with bars (the
    // default) or stretched over the window.
    void SetKeepShape(bool keepShape) { keepShape_ = keepShape; }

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
    D3DResult SetVertexShaderConstantF(uint32_t startRegister, const float* data,
                                       uint32_t vector4Count) override;
    D3DResult SetPixelShaderConstantF(uint32_t startRegister, const float* data,
                                      uint32_t vector4Count) override;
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
    // Reads just the rows asked for; the destination's other rows keep what they held.
    D3DResult GetRenderTargetRows(D3DSurface* renderTarget, D3DSurface* destination, uint32_t firstRow,
                                  uint32_t rowCount) override;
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
    struct SamplerCache
    {
        int32_t wrapS = -1;
        int32_t wrapT = -1;
        int32_t magFilter = -1;
        int32_t minFilter = -1;
    };
    struct VertexLayout;

    GLDevice(SDL_Window* window, bool hasProvokingVertex);
    bool CreateBackBuffer(uint32_t width, uint32_t height);
    void DestroyBackBuffer();
    void ClearBackBuffer();
    bool CreateBackFramebuffer();
    void DestroyBackFramebuffer();
    bool WindowFitsBackBuffer() const;
    void ChooseFramePath();
    void CopyBackBufferToWindow();
    bool UseCopyProgram();
    bool TargetFlipsRows() const;
    float ClipRowSign() const;
    void ApplyRowOrder();
    int32_t TargetRow(int32_t top, int32_t height) const;
    void ResetStates();
    void DeleteReleasedObjects();
    uint32_t TargetFramebuffer(D3DSurface* surface);
    struct TargetDepthBuffer;
    TargetDepthBuffer TargetDepth();
    bool MakeTargetDepth();
    bool ClearUnmadeDepth(const std::vector<D3DRect>& areas, float z);
    void BindRenderTarget();
    uint32_t RenderAreaWidth() const;
    uint32_t RenderAreaHeight() const;
    bool PrepareTexture(D3DBaseTexture* texture);
    void BindTexture(uint32_t stage, D3DBaseTexture* texture, bool pointSampled);
    void ApplySamplerStates(uint32_t stage, D3DBaseTexture* texture, bool pointSampled);
    bool MapToWindow(bool pretransformed, WindowMap* map) const;
    bool CanPointSample(const VertexLayout& layout, uint32_t primitiveType, uint32_t primitiveCount,
                        const void* indices, const void* vertices, uint32_t stride) const;
    bool LayoutVertices(VertexLayout* layout) const;
    void BindVertexArrays(const VertexLayout& layout, const uint8_t* vertices, uint32_t stride);
    void ApplyTransforms(bool pretransformed);
    void ApplyRasterStates();
    void ApplyTextureStage(bool pointSampled);
    void ApplyLighting(bool enabled, bool hasDiffuse);
    bool ApplyShaders();
    D3DResult Draw(uint32_t primitiveType, uint32_t primitiveCount, const void* indices, const void* vertices,
                   uint32_t stride);

    SDL_Window* window_;
    std::string rendererName_;
    int32_t maxTextureSize_ = 0;
    std::shared_ptr<D3DReleaseQueue> releaseQueue_ = std::make_shared<D3DReleaseQueue>();
    GLProgramCache programs_;
    std::unordered_map<uint32_t, SamplerCache> samplerCaches_; // by GL texture name

    // The back buffer: the window's own framebuffer while drawsIntoWindow_, else a framebuffer
    // object with a colour texture and a depth renderbuffer. Framebuffer objects get their depth
    // buffer at the first draw that tests depth: most frames never do, and a buffer of that size
    // costs start-up time. Until then the depth is one value everywhere, set by clears of the whole.
    D3DSurface* backBuffer_ = nullptr;
    D3DSurface* autoDepthStencil_ = nullptr;
    uint32_t backFramebuffer_ = 0;
    uint32_t backColour_ = 0;
    uint32_t backDepth_ = 0;
    float backDepthValue_ = 1.0f;
    bool drawsIntoWindow_ = false;
    bool windowPresented_ = false;  // the window's frame was swapped and nothing drawn since
    uint32_t windowDrawBuffer_ = 0; // the window's buffer that frames are drawn into
    // OpenGL's clip control where the driver has it: it turns the window's rows over with the
    // rasteriser's edge rule, so that edges on pixel centres fall as in a framebuffer object.
    void (*clipControl_)(uint32_t origin, uint32_t depth) = nullptr;
    uint32_t clipOrigin_ = 0;
    uint32_t copyProgram_ = 0; // draws the back buffer onto the window
    bool copyProgramFailed_ = false;

    D3DSurface* renderTarget_ = nullptr;
    D3DSurface* depthStencil_ = nullptr;
    D3DBaseTexture* textures_[D3DMaxTextureStages] = {};
    uint32_t renderStates_[D3DRS_COUNT] = {};
    uint32_t stageStates_[8][D3DTSS_COUNT] = {};
    uint32_t samplerStates_[16][D3DSAMP_COUNT] = {};
    D3DMatrix world_{};
    D3DMatrix view_{};
    D3DMatrix projection_{};
    D3DViewport viewport_{};
    D3DRect scissor_{};
    D3DLight lights_[D3DMaxLights] = {};
    bool lightEnabled_[D3DMaxLights] = {};
    D3DMaterial material_{};
    uint32_t fvf_ = 0;
    bool useDeclaration_ = false;
    D3DVertexDeclaration* declaration_ = nullptr;
    D3DVertexShader* vertexShader_ = nullptr;
    D3DPixelShader* pixelShader_ = nullptr;
    float vertexConstants_[GLProgramCache::VertexConstantCount][4] = {};
    float pixelConstants_[GLProgramCache::PixelConstantCount][4] = {};

    bool keepShape_ = true;
    bool windowShown_ = true; // false when nothing can show the window: Present copies nothing
    bool lossPending_ = false;
    bool lost_ = false;
    SDL_Cursor* cursor_ = nullptr;
};

} // namespace HV50
