#include "compat/GLDevice.h"


#define GL_GLEXT_PROTOTYPES
#include "compat/CompatLog.h"
#include "compat/D3DCubeTexture.h"
#include "compat/D3DQuery.h"
#include "compat/D3DShader.h"
#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"
#include "compat/D3DVertexDeclaration.h"
#include "compat/TexelCentres.h"
#include "compat/ViewFit.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace HV50
{

namespace
{

constexpr uint32_t MaxPrimitiveCount = 1048575;

template <typename T> void Assign(T*& slot, T* value)
{
    if (value != nullptr)
        value->AddRef();
    if (slot != nullptr)
        slot->Release();
    slot = value;
}

D3DMatrix Identity()
{
    D3DMatrix matrix{};
    for (int i = 0; i < 4; ++i)
        matrix.m[i][i] = 1.0f;
    return matrix;
}

// Row-vector product: applies a first, then b.
D3DMatrix Multiply(const D3DMatrix& a, const D3DMatrix& b)
{
    D3DMatrix result{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k)
                result.m[row][column] += a.m[row][k] * b.m[k][column];
    return result;
}

D3DColorValue Unpack(D3DCOLOR colour)
{
    return {static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
            static_cast<float>((colour >> 8) & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f,
            static_cast<float>(colour >> 24) / 255.0f};
}

bool IsDeviceFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

GLint InternalFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 ? GL_RGBA8 : GL_RGB8;
}

GLenum BlendFactor(uint32_t factor)
{
    switch (factor)
    {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum CompareFunction(uint32_t function)
{
    switch (function)
    {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLint WrapMode(uint32_t address)
{
    switch (address)
    {
    case D3DTADDRESS_WRAP:
        return GL_REPEAT;
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    default:
        return GL_CLAMP_TO_EDGE;
    }
}

GLenum PrimitiveMode(uint32_t type)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST:
        return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    default:
        return GL_TRIANGLE_FAN;
    }
}

GLint CombineSource(uint32_t argument)
{
    switch (argument & 0xF)
    {
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_TFACTOR:
        return GL_CONSTANT;
    default:
        return GL_PRIMARY_COLOR; // diffuse, and "current" at the first stage
    }
}

// One combiner channel (colour or alpha) of the first texture stage.
void SetCombiner(bool alpha, uint32_t operation, uint32_t argument1, uint32_t argument2)
{
    const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    const GLenum source0 = alpha ? GL_SOURCE0_ALPHA : GL_SOURCE0_RGB;
    const GLenum source1 = alpha ? GL_SOURCE1_ALPHA : GL_SOURCE1_RGB;
    const GLenum operand0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB;
    const GLenum operand1 = alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB;
    const GLint operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    glTexEnvi(GL_TEXTURE_ENV, operand0, operand);
    glTexEnvi(GL_TEXTURE_ENV, operand1, operand);
    if (operation == D3DTOP_SELECTARG1 || operation == D3DTOP_SELECTARG2)
    {
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, source0,
                  CombineSource(operation == D3DTOP_SELECTARG1 ? argument1 : argument2));
    }
    else
    {
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, source0, CombineSource(argument1));
        glTexEnvi(GL_TEXTURE_ENV, source1, CombineSource(argument2));
    }
}

// Collects OpenGL's error flags after a call; out of memory keeps Direct3D's meaning.
D3DResult TakeGLError(const char* where)
{
    D3DResult result = D3D_OK;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
    {
        CompatLog("GL error 0x%x in %s", error, where);
        if (error == GL_OUT_OF_MEMORY)
            result = D3DERR_OUTOFVIDEOMEMORY;
        else if (result == D3D_OK)
            result = D3DERR_INVALIDCALL;
    }
    return result;
}

void CopyText(char* destination, size_t size, const std::string& text)
{
    std::snprintf(destination, size, "%s", text.c_str());
}

} // namespace

// Where each vertex component sits in the caller's vertices; -1 = absent.
struct GLDevice::VertexLayout
{
    int32_t position = -1;
    bool pretransformed = false;
    int32_t normal = -1;
    int32_t colour = -1;
    int32_t texCoord = -1;
};

std::unique_ptr<GLDevice> GLDevice::Create(SDL_Window* window, uint32_t backBufferWidth,
                                           uint32_t backBufferHeight)
{
    if (window == nullptr || SDL_GL_GetCurrentContext() == nullptr)
    {
        CompatLog("GL device: no current OpenGL context");
        return nullptr;
    }
    int major = 0;
    int minor = 0;
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr || std::sscanf(version, "%d.%d", &major, &minor) != 2)
        return nullptr;
    const int versionNumber = major * 10 + minor;
    const bool framebuffers = versionNumber >= 30 || SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object");
    const bool bgraColours = versionNumber >= 32 || SDL_GL_ExtensionSupported("GL_ARB_vertex_array_bgra") ||
                             SDL_GL_ExtensionSupported("GL_EXT_vertex_array_bgra");
    if (!framebuffers || !bgraColours)
    {
        CompatLog("GL device: OpenGL %s lacks framebuffer objects or BGRA vertex colours", version);
        return nullptr;
    }
    const bool provoking = versionNumber >= 32 || SDL_GL_ExtensionSupported("GL_ARB_provoking_vertex") ||
                           SDL_GL_ExtensionSupported("GL_EXT_provoking_vertex");
    std::unique_ptr<GLDevice> device(new GLDevice(window, provoking));
    device->rendererName_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The offscreen video driver's windows are never shown.
    const char* videoDriver = SDL_GetCurrentVideoDriver();
    device->windowShown_ = videoDriver == nullptr || std::strcmp(videoDriver, "offscreen") != 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    device->windowDrawBuffer_ = static_cast<uint32_t>(drawBuffer);
    if (versionNumber >= 45 || SDL_GL_ExtensionSupported("GL_ARB_clip_control"))
        device->clipControl_ =
            reinterpret_cast<void (*)(uint32_t, uint32_t)>(SDL_GL_GetProcAddress("glClipControl"));
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &device->maxTextureSize_);
    if (!device->CreateBackBuffer(backBufferWidth, backBufferHeight))
        return nullptr;
    device->ResetStates();
    return device;
}

GLDevice::GLDevice(SDL_Window* window, bool hasProvokingVertex) : window_(window)
{
    // Fixed settings that Direct3D's defaults imply.
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glDisable(GL_DITHER);
    if (hasProvokingVertex)
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
}

GLDevice::~GLDevice()
{
    for (D3DBaseTexture*& texture : textures_)
        Assign<D3DBaseTexture>(texture, nullptr);
    Assign<D3DSurface>(renderTarget_, nullptr);
    Assign<D3DSurface>(depthStencil_, nullptr);
    Assign<D3DVertexDeclaration>(declaration_, nullptr);
    Assign<D3DVertexShader>(vertexShader_, nullptr);
    Assign<D3DPixelShader>(pixelShader_, nullptr);
    DestroyBackBuffer();
    DeleteReleasedObjects();
    if (cursor_ != nullptr)
        SDL_FreeCursor(cursor_);
}

bool GLDevice::CreateBackBuffer(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return false;
    backBuffer_ = D3DSurface::CreateBackBuffer(width, height);
    autoDepthStencil_ = D3DSurface::CreateDepthStencil(width, height, D3DFMT_D16);
    drawsIntoWindow_ = WindowFitsBackBuffer();
    if (!drawsIntoWindow_ && !CreateBackFramebuffer())
    {
        DestroyBackBuffer();
        return false;
    }
    ClearBackBuffer();
    return true;
}

// A back buffer starts black with its depth at the far end, wherever it is drawn.
void GLDevice::ClearBackBuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    backDepthValue_ = 1.0f;
    const bool depthMade = drawsIntoWindow_ || backDepth_ != 0;
    glClear(depthMade ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
    windowPresented_ = false;
}

// The back buffer's own framebuffer object, of its size; false (logged) when it cannot be made.
bool GLDevice::CreateBackFramebuffer()
{
    const uint32_t width = backBuffer_->GetWidth();
    const uint32_t height = backBuffer_->GetHeight();
    glGenRenderbuffers(1, &backColour_);
    glBindRenderbuffer(GL_RENDERBUFFER, backColour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    glGenFramebuffers(1, &backFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColour_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE ||
        TakeGLError("back buffer") != D3D_OK)
    {
        CompatLog("GL device: cannot create a %ux%u back buffer", width, height);
        DestroyBackFramebuffer();
        return false;
    }
    return true;
}

void GLDevice::DestroyBackBuffer()
{
    Assign<D3DSurface>(backBuffer_, nullptr);
    Assign<D3DSurface>(autoDepthStencil_, nullptr);
    DestroyBackFramebuffer();
    drawsIntoWindow_ = false;
}

void GLDevice::DestroyBackFramebuffer()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (backFramebuffer_ != 0)
        glDeleteFramebuffers(1, &backFramebuffer_);
    if (backColour_ != 0)
        glDeleteRenderbuffers(1, &backColour_);
    if (backDepth_ != 0)
        glDeleteRenderbuffers(1, &backDepth_);
    backFramebuffer_ = backColour_ = backDepth_ = 0;
}

bool GLDevice::WindowFitsBackBuffer() const
{
    if (!windowShown_ || backBuffer_ == nullptr)
        return false;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    return static_cast<uint32_t>(width) == backBuffer_->GetWidth() &&
           static_cast<uint32_t>(height) == backBuffer_->GetHeight();
}

// Follows the window's size between frames: straight into the window while it has the back
// buffer's size, else into the back buffer's framebuffer object. Should that object fail,
// frames go on into the window and the next frame tries again.
void GLDevice::ChooseFramePath()
{
    const bool fits = WindowFitsBackBuffer();
    if (fits == drawsIntoWindow_)
        return;
    if (fits)
        DestroyBackFramebuffer();
    else if (!CreateBackFramebuffer())
        return;
    drawsIntoWindow_ = fits;
    ClearBackBuffer();
    BindRenderTarget();
}

void GLDevice::SimulateShownWindow()
{
    windowShown_ = true;
    ChooseFramePath();
}

// The window counts rows from the bottom; framebuffer objects keep the picture's top row first.
bool GLDevice::TargetFlipsRows() const
{
    return drawsIntoWindow_ && renderTarget_ == backBuffer_;
}

// -1 where the transforms turn the picture upside down for the window themselves (no clip
// control), else 1.
float GLDevice::ClipRowSign() const
{
    return TargetFlipsRows() && clipControl_ == nullptr ? -1.0f : 1.0f;
}

// With clip control, the window's rows are turned over by the clip origin.
void GLDevice::ApplyRowOrder()
{
    if (clipControl_ == nullptr)
        return;
    const uint32_t origin = TargetFlipsRows() ? GL_UPPER_LEFT : GL_LOWER_LEFT;
    if (origin != clipOrigin_)
        clipControl_(origin, GL_NEGATIVE_ONE_TO_ONE);
    clipOrigin_ = origin;
}

// The OpenGL row where a rectangle of the render area starting at row `top` begins.
int32_t GLDevice::TargetRow(int32_t top, int32_t height) const
{
    return TargetFlipsRows() ? static_cast<int32_t>(RenderAreaHeight()) - top - height : top;
}

// Direct3D's state after creation or a reset.
void GLDevice::ResetStates()
{
    std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
    renderStates_[D3DRS_ZENABLE] = 1;
    renderStates_[D3DRS_FILLMODE] = D3DFILL_SOLID;
    renderStates_[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    renderStates_[D3DRS_ZWRITEENABLE] = 1;
    renderStates_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates_[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    renderStates_[D3DRS_CLIPPING] = 1;
    renderStates_[D3DRS_LIGHTING] = 1;
    renderStates_[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    renderStates_[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    for (uint32_t stage = 0; stage < 8; ++stage)
    {
        std::fill(std::begin(stageStates_[stage]), std::end(stageStates_[stage]), 0u);
        stageStates_[stage][D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stageStates_[stage][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stageStates_[stage][D3DTSS_COLORARG2] = D3DTA_CURRENT;
        stageStates_[stage][D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stageStates_[stage][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stageStates_[stage][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    }
    for (auto& sampler : samplerStates_)
    {
        std::fill(std::begin(sampler), std::end(sampler), 0u);
        sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    }
    for (D3DBaseTexture*& texture : textures_)
        Assign<D3DBaseTexture>(texture, nullptr);
    world_ = view_ = projection_ = Identity();
    std::fill(std::begin(lights_), std::end(lights_), D3DLight{});
    std::fill(std::begin(lightEnabled_), std::end(lightEnabled_), false);
    material_ = D3DMaterial{};
    fvf_ = 0;
    useDeclaration_ = false;
    Assign<D3DVertexDeclaration>(declaration_, nullptr);
    Assign<D3DVertexShader>(vertexShader_, nullptr);
    Assign<D3DPixelShader>(pixelShader_, nullptr);
    std::memset(vertexConstants_, 0, sizeof(vertexConstants_));
    std::memset(pixelConstants_, 0, sizeof(pixelConstants_));
    Assign(renderTarget_, backBuffer_);
    Assign(depthStencil_, autoDepthStencil_);
    BindRenderTarget();
    viewport_ = {0, 0, RenderAreaWidth(), RenderAreaHeight(), 0.0f, 1.0f};
    scissor_ = {0, 0, static_cast<int32_t>(RenderAreaWidth()), static_cast<int32_t>(RenderAreaHeight())};
}

void GLDevice::DeleteReleasedObjects()
{
    for (const D3DDeviceObjects& objects : releaseQueue_->Take())
    {
        if (objects.texture != 0)
        {
            glDeleteTextures(1, &objects.texture);
            samplerCaches_.erase(objects.texture);
        }
        if (objects.framebuffer != 0)
            glDeleteFramebuffers(1, &objects.framebuffer);
        if (objects.depthBuffer != 0)
            glDeleteRenderbuffers(1, &objects.depthBuffer);
    }
}

uint32_t GLDevice::RenderAreaWidth() const
{
    return renderTarget_ != nullptr ? renderTarget_->GetWidth() : 0;
}

uint32_t GLDevice::RenderAreaHeight() const
{
    return renderTarget_ != nullptr ? renderTarget_->GetHeight() : 0;
}

// ---- Adapter, capabilities, device life ----

D3DResult GLDevice::GetDeviceCaps(D3DCaps* caps)
{
    if (caps == nullptr)
        return D3DERR_INVALIDCALL;
    *caps = D3DCaps{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->Caps2 = D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANAUTOGENMIPMAP;
    caps->AlphaCmpCaps = D3DPCMPCAPS_ALL;
    caps->TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_CUBEMAP;
    caps->TextureAddressCaps = 0x7; // wrap, mirror, clamp
    caps->MaxTextureWidth = caps->MaxTextureHeight = static_cast<uint32_t>(maxTextureSize_);
    caps->FVFCaps = 1; // one set of texture coordinates
    caps->MaxActiveLights = D3DMaxLights;
    caps->MaxSimultaneousTextures = D3DMaxTextureStages;
    caps->MaxPrimitiveCount = MaxPrimitiveCount;
    caps->VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps->PixelShaderVersion = D3DPS_VERSION(2, 0);
    return D3D_OK;
}

D3DResult GLDevice::GetAdapterIdentifier(D3DAdapterIdentifier* identifier)
{
    if (identifier == nullptr)
        return D3DERR_INVALIDCALL;
    *identifier = D3DAdapterIdentifier{};
    CopyText(identifier->Description, sizeof(identifier->Description), rendererName_);
    CopyText(identifier->Driver, sizeof(identifier->Driver), "OpenGL");
    CopyText(identifier->DeviceName, sizeof(identifier->DeviceName), "display");
    return D3D_OK;
}

D3DResult GLDevice::CheckDeviceFormat(uint32_t, uint32_t, D3DFORMAT, uint32_t, uint32_t,
                                      D3DFORMAT checkFormat)
{
    return IsDeviceFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

D3DResult GLDevice::TestCooperativeLevel()
{
    return lost_ ? D3DERR_DEVICENOTRESET : D3D_OK;
}

D3DResult GLDevice::Reset(uint32_t backBufferWidth, uint32_t backBufferHeight)
{
    if (backBufferWidth == 0 || backBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    Assign<D3DSurface>(renderTarget_, nullptr);
    Assign<D3DSurface>(depthStencil_, nullptr);
    for (D3DBaseTexture*& texture : textures_)
        Assign<D3DBaseTexture>(texture, nullptr);
    DeleteReleasedObjects();
    DestroyBackBuffer();
    if (!CreateBackBuffer(backBufferWidth, backBufferHeight))
        return D3DERR_NOTAVAILABLE;
    ResetStates();
    lost_ = false;
    lossPending_ = false;
    return D3D_OK;
}

D3DResult GLDevice::BeginScene()
{
    DeleteReleasedObjects();
    if (lossPending_)
    {
        lossPending_ = false;
        lost_ = true;
    }
    return lost_ ? D3DERR_DEVICELOST : D3D_OK;
}

D3DResult GLDevice::EndScene()
{
    return D3D_OK;
}

D3DResult GLDevice::Present()
{
    if (lost_)
        return D3DERR_DEVICELOST;
    DeleteReleasedObjects();
    if (drawsIntoWindow_)
    {
        const D3DResult result = TakeGLError("Present");
        SDL_GL_SwapWindow(window_);
        windowPresented_ = true;
        ChooseFramePath();
        return result;
    }
    if (!windowShown_)
    {
        // Nothing can show the window: the frame ends in the back buffer, which keeps it for
        // reading back, finished before the next frame starts (on the software rasteriser a
        // bare flush let large scenes fall to half the rate they reach when the frame ends).
        glFinish();
        return TakeGLError("Present");
    }
    CopyBackBufferToWindow();
    const D3DResult result = TakeGLError("Present");
    SDL_GL_SwapWindow(window_);
    windowPresented_ = true;
    ChooseFramePath();
    BindRenderTarget();
    return result;
}

void GLDevice::PreparePresent()
{
    if (!CopiesOntoWindow())
        return;
    CopyBackBufferToWindow();
    BindRenderTarget();
    TakeGLError("PreparePresent");
    // The copy's work is done before the context goes back to the drawing thread.
    glFinish();
}

// Scales the back buffer onto the window's own back buffer (letterboxed when it keeps its shape),
// leaving the window's framebuffer bound.
void GLDevice::CopyBackBufferToWindow()
{
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
    const int width = static_cast<int>(backBuffer_->GetWidth());
    const int height = static_cast<int>(backBuffer_->GetHeight());
    const ViewRect view = ShowBackBuffer(width, height, windowWidth, windowHeight, keepShape_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, windowWidth, windowHeight);
    // Only the bars of a letterboxed picture need clearing.
    if (view.x > 0 || view.y > 0 || view.width < windowWidth || view.height < windowHeight)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The window counts rows from the bottom: the picture's first row goes to the view's top.
    // Unscaled, every pixel is sampled at its centre, where point sampling gives the same.
    const bool unscaled = view.width == width && view.height == height;
    glBlitFramebuffer(0, 0, width, height, view.x, windowHeight - view.y, view.x + view.width,
                      windowHeight - view.y - view.height, GL_COLOR_BUFFER_BIT,
                      unscaled ? GL_NEAREST : GL_LINEAR);
}

// Direct3D clears the viewport only, and within it the given rectangles.
D3DResult GLDevice::Clear(uint32_t count, const D3DRect* rects, uint32_t flags, D3DCOLOR colour, float z,
                          uint32_t stencil)
{
    const uint32_t known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    if (flags == 0 || (flags & ~known) != 0)
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_ZBUFFER) != 0 && depthStencil_ == nullptr)
        return D3DERR_INVALIDCALL;
    DeleteReleasedObjects();
    if (TargetFlipsRows())
        windowPresented_ = false;
    const D3DRect viewportRect = {static_cast<int32_t>(viewport_.X), static_cast<int32_t>(viewport_.Y),
                                  static_cast<int32_t>(viewport_.X + viewport_.Width),
                                  static_cast<int32_t>(viewport_.Y + viewport_.Height)};
    std::vector<D3DRect> areas;
    if (count == 0 || rects == nullptr)
        areas.push_back(viewportRect);
    else
        for (uint32_t i = 0; i < count; ++i)
            areas.push_back({std::max(rects[i].left, viewportRect.left),
                             std::max(rects[i].top, viewportRect.top),
                             std::min(rects[i].right, viewportRect.right),
                             std::min(rects[i].bottom, viewportRect.bottom)});

    GLbitfield buffers = 0;
    if ((flags & D3DCLEAR_TARGET) != 0)
        buffers |= GL_COLOR_BUFFER_BIT;
    if ((flags & D3DCLEAR_ZBUFFER) != 0 && !ClearUnmadeDepth(areas, z))
        buffers |= GL_DEPTH_BUFFER_BIT;
    const D3DColorValue value = Unpack(colour);
    glClearColor(value.r, value.g, value.b, value.a);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    for (const D3DRect& area : areas)
    {
        if (area.right <= area.left || area.bottom <= area.top)
            continue;
        glScissor(area.left, TargetRow(area.top, area.bottom - area.top), area.right - area.left,
                  area.bottom - area.top);
        glClear(buffers);
    }
    return TakeGLError("Clear");
}

// ---- States ----

D3DResult GLDevice::SetRenderState(uint32_t state, uint32_t value)
{
    if (state >= D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    renderStates_[state] = value;
    return D3D_OK;
}

D3DResult GLDevice::GetRenderState(uint32_t state, uint32_t* value)
{
    if (state >= D3DRS_COUNT || value == nullptr)
        return D3DERR_INVALIDCALL;
    *value = renderStates_[state];
    return D3D_OK;
}

D3DResult GLDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    if (stage >= 8 || type >= D3DTSS_COUNT)
        return D3DERR_INVALIDCALL;
    stageStates_[stage][type] = value;
    return D3D_OK;
}

D3DResult GLDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    if (sampler >= 16 || type >= D3DSAMP_COUNT)
        return D3DERR_INVALIDCALL;
    samplerStates_[sampler][type] = value;
    return D3D_OK;
}

D3DResult GLDevice::SetTexture(uint32_t stage, D3DBaseTexture* texture)
{
    if (stage >= D3DMaxTextureStages)
        return D3DERR_INVALIDCALL;
    if (texture != nullptr &&
        (texture->GetPool() == D3DPOOL_SCRATCH || !IsDeviceFormat(texture->GetFormat())))
        return D3DERR_INVALIDCALL;
    Assign(textures_[stage], texture);
    return D3D_OK;
}

D3DResult GLDevice::SetTransform(uint32_t transform, const D3DMatrix* matrix)
{
    if (matrix == nullptr)
        return D3DERR_INVALIDCALL;
    switch (transform)
    {
    case D3DTS_WORLD:
        world_ = *matrix;
        return D3D_OK;
    case D3DTS_VIEW:
        view_ = *matrix;
        return D3D_OK;
    case D3DTS_PROJECTION:
        projection_ = *matrix;
        return D3D_OK;
    default:
        return D3DERR_INVALIDCALL;
    }
}

D3DResult GLDevice::GetTransform(uint32_t transform, D3DMatrix* matrix)
{
    if (matrix == nullptr)
        return D3DERR_INVALIDCALL;
    switch (transform)
    {
    case D3DTS_WORLD:
        *matrix = world_;
        return D3D_OK;
    case D3DTS_VIEW:
        *matrix = view_;
        return D3D_OK;
    case D3DTS_PROJECTION:
        *matrix = projection_;
        return D3D_OK;
    default:
        return D3DERR_INVALIDCALL;
    }
}

D3DResult GLDevice::SetViewport(const D3DViewport* viewport)
{
    if (viewport == nullptr || viewport->Width == 0 || viewport->Height == 0 ||
        viewport->X + viewport->Width > RenderAreaWidth() ||
        viewport->Y + viewport->Height > RenderAreaHeight() || viewport->MinZ < 0.0f ||
        viewport->MaxZ > 1.0f || viewport->MinZ > viewport->MaxZ)
        return D3DERR_INVALIDCALL;
    viewport_ = *viewport;
    return D3D_OK;
}

D3DResult GLDevice::GetViewport(D3DViewport* viewport)
{
    if (viewport == nullptr)
        return D3DERR_INVALIDCALL;
    *viewport = viewport_;
    return D3D_OK;
}

D3DResult GLDevice::SetScissorRect(const D3DRect* rect)
{
    if (rect == nullptr)
        return D3DERR_INVALIDCALL;
    scissor_ = *rect;
    return D3D_OK;
}

D3DResult GLDevice::LightEnable(uint32_t index, bool enable)
{
    if (index >= D3DMaxLights)
        return D3DERR_INVALIDCALL;
    lightEnabled_[index] = enable;
    return D3D_OK;
}

D3DResult GLDevice::SetLight(uint32_t index, const D3DLight* light)
{
    if (index >= D3DMaxLights || light == nullptr)
        return D3DERR_INVALIDCALL;
    if (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    lights_[index] = *light;
    return D3D_OK;
}

D3DResult GLDevice::SetMaterial(const D3DMaterial* material)
{
    if (material == nullptr)
        return D3DERR_INVALIDCALL;
    material_ = *material;
    return D3D_OK;
}

// ---- Vertex input and shaders ----

D3DResult GLDevice::SetFVF(uint32_t fvf)
{
    fvf_ = fvf;
    useDeclaration_ = false;
    return D3D_OK;
}

D3DResult GLDevice::CreateVertexDeclaration(const D3DVertexElement* elements,
                                            D3DVertexDeclaration** declaration)
{
    if (elements == nullptr || declaration == nullptr)
        return D3DERR_INVALIDCALL;
    *declaration = new D3DVertexDeclaration(elements);
    return D3D_OK;
}

D3DResult GLDevice::SetVertexDeclaration(D3DVertexDeclaration* declaration)
{
    Assign(declaration_, declaration);
    useDeclaration_ = declaration != nullptr;
    return D3D_OK;
}

D3DResult GLDevice::CreateVertexShader(const char* source, D3DVertexShader** shader)
{
    if (source == nullptr || shader == nullptr || !programs_.CompileVertexShader(source))
        return D3DERR_INVALIDCALL;
    *shader = new D3DVertexShader(source);
    return D3D_OK;
}

D3DResult GLDevice::CreatePixelShader(const char* source, D3DPixelShader** shader)
{
    if (source == nullptr || shader == nullptr || !programs_.CompilePixelShader(source))
        return D3DERR_INVALIDCALL;
    *shader = new D3DPixelShader(source);
    return D3D_OK;
}

D3DResult GLDevice::SetVertexShader(D3DVertexShader* shader)
{
    Assign(vertexShader_, shader);
    return D3D_OK;
}

D3DResult GLDevice::SetPixelShader(D3DPixelShader* shader)
{
    Assign(pixelShader_, shader);
    return D3D_OK;
}

D3DResult GLDevice::SetVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4Count)
{
    if (data == nullptr || startRegister + vector4Count > GLProgramCache::VertexConstantCount)
        return D3DERR_INVALIDCALL;
    std::memcpy(vertexConstants_[startRegister], data, sizeof(float) * 4 * vector4Count);
    return D3D_OK;
}

D3DResult GLDevice::SetPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4Count)
{
    if (data == nullptr || startRegister + vector4Count > GLProgramCache::PixelConstantCount)
        return D3DERR_INVALIDCALL;
    std::memcpy(pixelConstants_[startRegister], data, sizeof(float) * 4 * vector4Count);
    return D3D_OK;
}

bool GLDevice::LayoutVertices(VertexLayout* layout) const
{
    if (useDeclaration_)
    {
        const D3DVertexElement* position = declaration_->Find(D3DDECLUSAGE_POSITION, 0);
        if (position == nullptr)
            return false;
        layout->position = position->Offset;
        if (const D3DVertexElement* normal = declaration_->Find(D3DDECLUSAGE_NORMAL, 0))
            layout->normal = normal->Offset;
        if (const D3DVertexElement* colour = declaration_->Find(D3DDECLUSAGE_COLOR, 0))
            layout->colour = colour->Offset;
        if (const D3DVertexElement* uv = declaration_->Find(D3DDECLUSAGE_TEXCOORD, 0))
            layout->texCoord = uv->Offset;
        return true;
    }
    int32_t offset = 0;
    switch (fvf_ & 0xE)
    {
    case D3DFVF_XYZ:
        offset = 12;
        break;
    case D3DFVF_XYZRHW:
        offset = 16;
        layout->pretransformed = true;
        break;
    default:
        return false;
    }
    layout->position = 0;
    if ((fvf_ & D3DFVF_NORMAL) != 0)
    {
        layout->normal = offset;
        offset += 12;
    }
    if ((fvf_ & D3DFVF_DIFFUSE) != 0)
    {
        layout->colour = offset;
        offset += 4;
    }
    if ((fvf_ & 0xF00) >= D3DFVF_TEX1)
        layout->texCoord = offset;
    return true;
}

void GLDevice::BindVertexArrays(const VertexLayout& layout, const uint8_t* vertices, uint32_t stride)
{
    const auto size = static_cast<GLsizei>(stride);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, size, vertices + layout.position); // rhw is not used
    if (layout.normal >= 0)
    {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, size, vertices + layout.normal);
    }
    else
    {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (layout.colour >= 0)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, size, vertices + layout.colour);
    }
    else
    {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    glClientActiveTexture(GL_TEXTURE0);
    if (layout.texCoord >= 0)
    {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, size, vertices + layout.texCoord);
    }
    else
    {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

// ---- Drawing ----

// Transforms as Direct3D applies them, with y flipped (pictures keep row 0 at the top), z
// taken from 0..1 to OpenGL's -1..1, and pixel centres moved from Direct3D 9's integer
// coordinates to OpenGL's half-integer ones.
void GLDevice::ApplyTransforms(bool pretransformed)
{
    const auto width = static_cast<float>(RenderAreaWidth());
    const auto height = static_cast<float>(RenderAreaHeight());
    // Drawing into the window turns the picture upside down in OpenGL's terms.
    const float rowSign = ClipRowSign();
    if (pretransformed)
    {
        // Screen-space vertices: pixels of the whole render area, depth used as it is.
        glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        glDepthRange(0.0, 1.0);
        const float rowScale = rowSign * 2.0f / height;
        const float rowShift = rowSign * (1.0f / height - 1.0f);
        const float pixels[16] = {2.0f / width,        0,        0,     0,   0, rowScale, 0, 0, 0, 0, 2.0f, 0,
                                  1.0f / width - 1.0f, rowShift, -1.0f, 1.0f};
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(pixels);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return;
    }
    glViewport(static_cast<GLint>(viewport_.X),
               TargetRow(static_cast<int32_t>(viewport_.Y), static_cast<int32_t>(viewport_.Height)),
               static_cast<GLsizei>(viewport_.Width), static_cast<GLsizei>(viewport_.Height));
    glDepthRange(viewport_.MinZ, viewport_.MaxZ);
    const auto viewportWidth = static_cast<float>(viewport_.Width);
    const auto viewportHeight = static_cast<float>(viewport_.Height);
    const float clip[16] = {
        1, 0, 0, 0, 0, -rowSign, 0, 0, 0, 0, 2, 0, 1.0f / viewportWidth, rowSign / viewportHeight, -1, 1};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(clip);
    // A row-vector matrix read column by column is the column-vector matrix OpenGL wants.
    glMultMatrixf(&projection_.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    const D3DMatrix worldView = Multiply(world_, view_);
    glLoadMatrixf(&worldView.m[0][0]);
}

void GLDevice::ApplyRasterStates()
{
    const uint32_t fill = renderStates_[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == 1 ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    glShadeModel(renderStates_[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    renderStates_[D3DRS_ANTIALIASEDLINEENABLE] != 0 ? glEnable(GL_LINE_SMOOTH) : glDisable(GL_LINE_SMOOTH);

    // Direct3D names the winding as seen with y down. Framebuffer objects keep y down in
    // OpenGL's window coordinates, where the same triangle counts as the opposite winding;
    // transforms that flip y back for the window flip the winding too (the upper-left clip
    // origin keeps it).
    const uint32_t cull = renderStates_[D3DRS_CULLMODE];
    if (cull == D3DCULL_CW || cull == D3DCULL_CCW)
    {
        glEnable(GL_CULL_FACE);
        glFrontFace((cull == D3DCULL_CW) != (ClipRowSign() < 0.0f) ? GL_CW : GL_CCW);
        glCullFace(GL_BACK);
    }
    else
    {
        glDisable(GL_CULL_FACE);
    }

    const bool depth = renderStates_[D3DRS_ZENABLE] != 0 && depthStencil_ != nullptr && MakeTargetDepth();
    depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunction(renderStates_[D3DRS_ZFUNC]));
    glDepthMask(renderStates_[D3DRS_ZWRITEENABLE] != 0 ? GL_TRUE : GL_FALSE);

    if (renderStates_[D3DRS_ALPHATESTENABLE] != 0)
    {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(CompareFunction(renderStates_[D3DRS_ALPHAFUNC]),
                    static_cast<float>(renderStates_[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
    }
    else
    {
        glDisable(GL_ALPHA_TEST);
    }

    if (renderStates_[D3DRS_ALPHABLENDENABLE] != 0)
    {
        const bool separate = renderStates_[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        const uint32_t source = renderStates_[D3DRS_SRCBLEND];
        const uint32_t destination = renderStates_[D3DRS_DESTBLEND];
        glEnable(GL_BLEND);
        glBlendFuncSeparate(BlendFactor(source), BlendFactor(destination),
                            BlendFactor(separate ? renderStates_[D3DRS_SRCBLENDALPHA] : source),
                            BlendFactor(separate ? renderStates_[D3DRS_DESTBLENDALPHA] : destination));
    }
    else
    {
        glDisable(GL_BLEND);
    }

    if (renderStates_[D3DRS_SCISSORTESTENABLE] != 0)
    {
        glEnable(GL_SCISSOR_TEST);
        const int32_t height = std::max(0, scissor_.bottom - scissor_.top);
        glScissor(scissor_.left, TargetRow(scissor_.top, height), std::max(0, scissor_.right - scissor_.left),
                  height);
    }
    else
    {
        glDisable(GL_SCISSOR_TEST);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Creates the texture's OpenGL object on first use and uploads what changed since; leaves it
// bound to the active unit.
bool GLDevice::PrepareTexture(D3DBaseTexture* texture)
{
    const bool cube = texture->GetType() == D3DRTYPE_CUBETEXTURE;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const GLint internalFormat = InternalFormat(texture->GetFormat());
    D3DDeviceObjects& objects = texture->GetDeviceObjects();
    if (objects.texture == 0)
    {
        glGenTextures(1, &objects.texture);
        glBindTexture(target, objects.texture);
        const bool generated = (texture->GetUsage() & D3DUSAGE_AUTOGENMIPMAP) != 0;
        if (!generated)
            glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture->GetLevelCount() - 1));
        if (texture->IsRenderTarget())
            glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, static_cast<GLsizei>(texture->GetLevelWidth(0)),
                         static_cast<GLsizei>(texture->GetLevelHeight(0)), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         nullptr);
    }
    else
    {
        glBindTexture(target, objects.texture);
    }
    if (!texture->IsRenderTarget())
    {
        bool firstLevelChanged = false;
        texture->UploadChangedLevels(
            [&](uint32_t face, uint32_t level, uint32_t width, uint32_t height, const uint8_t* pixels)
            {
                const GLenum faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
                glTexImage2D(faceTarget, static_cast<GLint>(level), internalFormat,
                             static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGRA,
                             GL_UNSIGNED_BYTE, pixels);
                firstLevelChanged = firstLevelChanged || level == 0;
            });
        if (firstLevelChanged && (texture->GetUsage() & D3DUSAGE_AUTOGENMIPMAP) != 0)
            glGenerateMipmap(target);
    }
    return TakeGLError("texture upload") == D3D_OK;
}

// OpenGL keeps sampling state in the texture object: apply the stage's sampler states to it,
// skipping what the object already holds. Point sampling stands in for the filters where the
// caller has shown that it samples the same.
void GLDevice::ApplySamplerStates(uint32_t stage, D3DBaseTexture* texture, bool pointSampled)
{
    const GLenum target = texture->GetType() == D3DRTYPE_CUBETEXTURE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const uint32_t* states = samplerStates_[stage];
    const bool linearMin = states[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    const uint32_t mip = texture->HasMipChain() ? states[D3DSAMP_MIPFILTER] : D3DTEXF_NONE;
    GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip >= D3DTEXF_LINEAR)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    if (pointSampled)
        minFilter = GL_NEAREST;
    const bool linearMag = states[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR && !pointSampled;
    const SamplerCache wanted = {WrapMode(states[D3DSAMP_ADDRESSU]), WrapMode(states[D3DSAMP_ADDRESSV]),
                                 linearMag ? GL_LINEAR : GL_NEAREST, minFilter};
    SamplerCache& held = samplerCaches_[texture->GetDeviceObjects().texture];
    if (held.wrapS != wanted.wrapS)
        glTexParameteri(target, GL_TEXTURE_WRAP_S, wanted.wrapS);
    if (held.wrapT != wanted.wrapT)
        glTexParameteri(target, GL_TEXTURE_WRAP_T, wanted.wrapT);
    if (held.magFilter != wanted.magFilter)
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, wanted.magFilter);
    if (held.minFilter != wanted.minFilter)
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, wanted.minFilter);
    held = wanted;
}

void GLDevice::BindTexture(uint32_t stage, D3DBaseTexture* texture, bool pointSampled)
{
    glActiveTexture(GL_TEXTURE0 + stage);
    if (texture == nullptr || !PrepareTexture(texture))
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        return;
    }
    ApplySamplerStates(stage, texture, pointSampled);
}

// Fixed-function texturing: the first stage only, through the combiner. Without a texture the
// vertex colour and alpha pass through.
void GLDevice::ApplyTextureStage(bool pointSampled)
{
    for (uint32_t stage = D3DMaxTextureStages; stage-- > 0;)
    {
        glActiveTexture(GL_TEXTURE0 + stage);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP);
    }
    D3DBaseTexture* texture = textures_[0];
    const uint32_t* states = stageStates_[0];
    if (texture == nullptr || texture->GetType() != D3DRTYPE_TEXTURE ||
        states[D3DTSS_COLOROP] == D3DTOP_DISABLE)
        return;
    BindTexture(0, texture, pointSampled);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    SetCombiner(false, states[D3DTSS_COLOROP], states[D3DTSS_COLORARG1], states[D3DTSS_COLORARG2]);
    SetCombiner(true, states[D3DTSS_ALPHAOP], states[D3DTSS_ALPHAARG1], states[D3DTSS_ALPHAARG2]);
    const D3DColorValue factor = Unpack(renderStates_[D3DRS_TEXTUREFACTOR]);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, &factor.r);
}

// Lights are given in world space: they are placed under the view transform alone.
void GLDevice::ApplyLighting(bool enabled, bool hasDiffuse)
{
    if (!enabled)
    {
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        return;
    }
    glEnable(GL_LIGHTING);
    const D3DColorValue ambient = Unpack(renderStates_[D3DRS_AMBIENT]);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &ambient.r);

    const D3DColorValue none = {0, 0, 0, 0};
    const bool specular = renderStates_[D3DRS_SPECULARENABLE] != 0;
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &material_.Diffuse.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &material_.Ambient.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? &material_.Specular.r : &none.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &material_.Emissive.r);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material_.Power, 0.0f, 128.0f));
    if (hasDiffuse)
    {
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    else
    {
        glDisable(GL_COLOR_MATERIAL);
    }

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(&view_.m[0][0]);
    for (uint32_t index = 0; index < D3DMaxLights; ++index)
    {
        const GLenum name = GL_LIGHT0 + index;
        if (!lightEnabled_[index])
        {
            glDisable(name);
            continue;
        }
        const D3DLight& light = lights_[index];
        glEnable(name);
        glLightfv(name, GL_DIFFUSE, &light.Diffuse.r);
        glLightfv(name, GL_SPECULAR, &light.Specular.r);
        glLightfv(name, GL_AMBIENT, &light.Ambient.r);
        if (light.Type == D3DLIGHT_DIRECTIONAL)
        {
            const float towardsLight[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
            glLightfv(name, GL_POSITION, towardsLight);
            glLightf(name, GL_SPOT_CUTOFF, 180.0f);
            glLightf(name, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(name, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(name, GL_QUADRATIC_ATTENUATION, 0.0f);
            continue;
        }
        const float position[4] = {light.Position.x, light.Position.y, light.Position.z, 1.0f};
        glLightfv(name, GL_POSITION, position);
        glLightf(name, GL_CONSTANT_ATTENUATION, light.Attenuation0);
        glLightf(name, GL_LINEAR_ATTENUATION, light.Attenuation1);
        glLightf(name, GL_QUADRATIC_ATTENUATION, light.Attenuation2);
        if (light.Type == D3DLIGHT_SPOT)
        {
            glLightfv(name, GL_SPOT_DIRECTION, &light.Direction.x);
            glLightf(name, GL_SPOT_CUTOFF, std::clamp(light.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
            glLightf(name, GL_SPOT_EXPONENT, std::clamp(light.Falloff, 0.0f, 128.0f));
        }
        else
        {
            glLightf(name, GL_SPOT_CUTOFF, 180.0f);
        }
    }
    glPopMatrix();
}

// With a vertex and a pixel shader set, their program replaces the fixed function; false when
// the pair cannot be used.
bool GLDevice::ApplyShaders()
{
    const GLProgramCache::Program* program =
        programs_.GetProgram(vertexShader_->GetSource(), pixelShader_->GetSource());
    if (program == nullptr)
        return false;
    glUseProgram(program->name);
    glUniform4fv(program->vsConstants, GLProgramCache::VertexConstantCount, &vertexConstants_[0][0]);
    glUniform4fv(program->psConstants, GLProgramCache::PixelConstantCount, &pixelConstants_[0][0]);
    glUniform4f(program->clipAdjust, 1.0f / static_cast<float>(viewport_.Width),
                1.0f / static_cast<float>(viewport_.Height), ClipRowSign(), 0.0f);
    for (uint32_t stage = 0; stage < D3DMaxTextureStages; ++stage)
    {
        glUniform1i(program->samplers[stage], static_cast<GLint>(stage));
        BindTexture(stage, textures_[stage], false);
    }
    return true;
}

// Where positions land in the window: screen pixels for pretransformed vertices, else the
// world, view and projection transforms and the viewport. False when the transforms divide by
// w, which no affine map follows.
bool GLDevice::MapToWindow(bool pretransformed, WindowMap* map) const
{
    if (pretransformed)
    {
        *map = {{1, 0, 0, 0.5}, {0, 1, 0, 0.5}};
        return true;
    }
    const D3DMatrix m = Multiply(Multiply(world_, view_), projection_);
    if (m.m[0][3] != 0.0f || m.m[1][3] != 0.0f || m.m[2][3] != 0.0f || m.m[3][3] != 1.0f)
        return false;
    const double halfWidth = viewport_.Width / 2.0;
    const double halfHeight = viewport_.Height / 2.0;
    for (int i = 0; i < 3; ++i)
    {
        map->x[i] = m.m[i][0] * halfWidth;
        map->y[i] = -m.m[i][1] * halfHeight;
    }
    map->x[3] = viewport_.X + (m.m[3][0] + 1.0) * halfWidth + 0.5;
    map->y[3] = viewport_.Y + (1.0 - m.m[3][1]) * halfHeight + 0.5;
    return true;
}

// Whether the first stage's filtering can give way to point sampling in this draw: a 2D texture
// without mip levels in use, filled triangles that show it unscaled at whole-texel shifts.
bool GLDevice::CanPointSample(const VertexLayout& layout, uint32_t primitiveType, uint32_t primitiveCount,
                              const void* indices, const void* vertices, uint32_t stride) const
{
    const D3DBaseTexture* texture = textures_[0];
    const uint32_t* sampler = samplerStates_[0];
    WindowMap map;
    if (texture == nullptr || texture->GetType() != D3DRTYPE_TEXTURE || layout.texCoord < 0 ||
        stageStates_[0][D3DTSS_COLOROP] == D3DTOP_DISABLE ||
        (sampler[D3DSAMP_MAGFILTER] < D3DTEXF_LINEAR && sampler[D3DSAMP_MINFILTER] < D3DTEXF_LINEAR) ||
        (texture->HasMipChain() && sampler[D3DSAMP_MIPFILTER] != D3DTEXF_NONE) ||
        renderStates_[D3DRS_FILLMODE] != D3DFILL_SOLID || !MapToWindow(layout.pretransformed, &map))
        return false;
    return SamplesTexelCentres(primitiveType, primitiveCount, static_cast<const uint16_t*>(indices),
                               static_cast<const uint8_t*>(vertices), stride,
                               static_cast<uint32_t>(layout.position), static_cast<uint32_t>(layout.texCoord),
                               map, texture->GetLevelWidth(0), texture->GetLevelHeight(0));
}

D3DResult GLDevice::Draw(uint32_t primitiveType, uint32_t primitiveCount, const void* indices,
                         const void* vertices, uint32_t stride)
{
    const uint32_t count = D3DVertexCountForPrimitives(primitiveType, primitiveCount);
    if (vertices == nullptr || stride == 0 || primitiveCount > MaxPrimitiveCount ||
        (count == 0 && primitiveCount != 0))
        return D3DERR_INVALIDCALL;
    VertexLayout layout;
    if (!LayoutVertices(&layout))
        return D3DERR_INVALIDCALL;
    if (count == 0)
        return D3D_OK;
    DeleteReleasedObjects();
    if (TargetFlipsRows())
        windowPresented_ = false;
    ApplyRowOrder();

    const bool shaders = vertexShader_ != nullptr && pixelShader_ != nullptr && useDeclaration_;
    if (shaders)
    {
        if (!ApplyShaders())
            return D3DERR_INVALIDCALL;
        ApplyTransforms(false);
        glDisable(GL_LIGHTING);
    }
    else
    {
        glUseProgram(0);
        ApplyTransforms(layout.pretransformed);
        ApplyTextureStage(CanPointSample(layout, primitiveType, primitiveCount, indices, vertices, stride));
        ApplyLighting(renderStates_[D3DRS_LIGHTING] != 0 && !layout.pretransformed, layout.colour >= 0);
    }
    ApplyRasterStates();
    BindVertexArrays(layout, static_cast<const uint8_t*>(vertices), stride);
    if (indices != nullptr)
        glDrawElements(PrimitiveMode(primitiveType), static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, indices);
    else
        glDrawArrays(PrimitiveMode(primitiveType), 0, static_cast<GLsizei>(count));
    return TakeGLError("Draw");
}

D3DResult GLDevice::DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride)
{
    return Draw(primitiveType, primitiveCount, nullptr, vertices, stride);
}

D3DResult GLDevice::DrawIndexedPrimitiveUP(uint32_t primitiveType, uint32_t, uint32_t,
                                           uint32_t primitiveCount, const void* indices,
                                           D3DFORMAT indexFormat, const void* vertices, uint32_t stride)
{
    if (indices == nullptr || indexFormat != D3DFMT_INDEX16)
        return D3DERR_INVALIDCALL;
    return Draw(primitiveType, primitiveCount, indices, vertices, stride);
}

// ---- Textures and surfaces ----

D3DResult GLDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  D3DFORMAT format, uint32_t pool, D3DTexture** texture)
{
    if (texture == nullptr || width == 0 || height == 0)
        return D3DERR_INVALIDCALL;
    if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) != 0 && pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    if (!IsDeviceFormat(format))
        return D3DERR_NOTAVAILABLE;
    if (width > static_cast<uint32_t>(maxTextureSize_) || height > static_cast<uint32_t>(maxTextureSize_))
        return pool == D3DPOOL_SCRATCH ? D3DERR_INVALIDCALL : D3DERR_OUTOFVIDEOMEMORY;
    *texture = new D3DTexture({D3DRTYPE_TEXTURE, width, height, levels, usage, format, pool}, releaseQueue_);
    return D3D_OK;
}

D3DResult GLDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                      uint32_t pool, D3DCubeTexture** texture)
{
    if (texture == nullptr || edge == 0 || (usage & D3DUSAGE_RENDERTARGET) != 0)
        return D3DERR_INVALIDCALL;
    if (!IsDeviceFormat(format))
        return D3DERR_NOTAVAILABLE;
    *texture =
        new D3DCubeTexture({D3DRTYPE_CUBETEXTURE, edge, edge, levels, usage, format, pool}, releaseQueue_);
    return D3D_OK;
}

D3DResult GLDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                                uint32_t pool, D3DSurface** surface)
{
    if (surface == nullptr || width == 0 || height == 0 || pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    if (!IsDeviceFormat(format))
        return D3DERR_NOTAVAILABLE;
    *surface = D3DSurface::CreatePlain(width, height, format, pool);
    return D3D_OK;
}

D3DResult GLDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format, uint32_t,
                                              uint32_t, bool, D3DSurface** surface)
{
    if (surface == nullptr || width == 0 || height == 0)
        return D3DERR_INVALIDCALL;
    if (format != D3DFMT_D16 && format != D3DFMT_D32)
        return D3DERR_NOTAVAILABLE;
    *surface = D3DSurface::CreateDepthStencil(width, height, format);
    return D3D_OK;
}

// The framebuffer object drawing into a surface, made on first use for a render-target
// texture (its depth buffer comes with the first draw that tests depth); 0 when the surface
// cannot be drawn into, and for the back buffer while it is the window's own.
uint32_t GLDevice::TargetFramebuffer(D3DSurface* surface)
{
    if (surface == backBuffer_)
        return drawsIntoWindow_ ? 0 : backFramebuffer_;
    if (surface->GetKind() != D3DSurface::Kind::TextureLevel)
        return 0;
    D3DBaseTexture* texture = surface->GetTexture();
    if (!texture->IsRenderTarget() || texture->GetType() != D3DRTYPE_TEXTURE || surface->GetLevel() != 0)
        return 0;
    D3DDeviceObjects& objects = texture->GetDeviceObjects();
    if (objects.framebuffer != 0)
        return objects.framebuffer;

    if (!PrepareTexture(texture))
        return 0;
    const auto width = static_cast<GLsizei>(texture->GetLevelWidth(0));
    const auto height = static_cast<GLsizei>(texture->GetLevelHeight(0));
    glGenFramebuffers(1, &objects.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, objects.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, objects.texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    BindRenderTarget();
    if (!complete || TakeGLError("render target") != D3D_OK)
    {
        CompatLog("GL device: cannot draw into a %dx%d texture", width, height);
        return 0;
    }
    return objects.framebuffer;
}

// The depth buffer of the framebuffer object drawn into (none for the window, whose depth
// buffer always exists) and the value it holds everywhere while it is not made.
struct GLDevice::TargetDepthBuffer
{
    uint32_t* buffer = nullptr;
    float* value = nullptr;
};

GLDevice::TargetDepthBuffer GLDevice::TargetDepth()
{
    if (renderTarget_ == nullptr || (renderTarget_ == backBuffer_ && drawsIntoWindow_))
        return {};
    if (renderTarget_ == backBuffer_)
        return {&backDepth_, &backDepthValue_};
    D3DDeviceObjects& objects = renderTarget_->GetTexture()->GetDeviceObjects();
    return {&objects.depthBuffer, &objects.depthValue};
}

// Makes the depth buffer of the framebuffer object drawn into, filled with the value it held
// so far. False (logged) when it cannot be made: the target then goes on without one.
bool GLDevice::MakeTargetDepth()
{
    const TargetDepthBuffer depth = TargetDepth();
    if (depth.buffer == nullptr || *depth.buffer != 0)
        return true;
    glGenRenderbuffers(1, depth.buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, *depth.buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, static_cast<GLsizei>(RenderAreaWidth()),
                          static_cast<GLsizei>(RenderAreaHeight()));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth.buffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE ||
        TakeGLError("depth buffer") != D3D_OK)
    {
        CompatLog("GL device: cannot make a %ux%u depth buffer", RenderAreaWidth(), RenderAreaHeight());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, depth.buffer);
        *depth.buffer = 0;
        return false;
    }
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearDepth(*depth.value);
    glClear(GL_DEPTH_BUFFER_BIT);
    return true;
}

// A depth clear while the target's depth buffer is not made: over the whole target it only
// sets the value the buffer starts with (true: nothing left to clear); over less, the buffer is
// made for the clear to go into (false).
bool GLDevice::ClearUnmadeDepth(const std::vector<D3DRect>& areas, float z)
{
    const TargetDepthBuffer depth = TargetDepth();
    if (depth.buffer == nullptr || *depth.buffer != 0)
        return false;
    const auto width = static_cast<int32_t>(RenderAreaWidth());
    const auto height = static_cast<int32_t>(RenderAreaHeight());
    const auto coversAll = [&](const D3DRect& area)
    { return area.left <= 0 && area.top <= 0 && area.right >= width && area.bottom >= height; };
    const bool whole = std::any_of(areas.begin(), areas.end(), coversAll);
    if (!whole)
        return !MakeTargetDepth();
    *depth.value = z;
    return true;
}

void GLDevice::BindRenderTarget()
{
    GLuint framebuffer = backFramebuffer_;
    if (renderTarget_ != nullptr && renderTarget_->GetKind() == D3DSurface::Kind::TextureLevel)
        framebuffer = renderTarget_->GetTexture()->GetDeviceObjects().framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

D3DResult GLDevice::GetRenderTarget(uint32_t index, D3DSurface** surface)
{
    if (index != 0 || surface == nullptr || renderTarget_ == nullptr)
        return D3DERR_INVALIDCALL;
    renderTarget_->AddRef();
    *surface = renderTarget_;
    return D3D_OK;
}

// As in Direct3D, a new render target resets the viewport and the scissor rectangle to its
// whole area.
D3DResult GLDevice::SetRenderTarget(uint32_t index, D3DSurface* surface)
{
    if (index != 0 || surface == nullptr || (surface != backBuffer_ && TargetFramebuffer(surface) == 0))
        return D3DERR_INVALIDCALL;
    Assign(renderTarget_, surface);
    BindRenderTarget();
    viewport_ = {0, 0, RenderAreaWidth(), RenderAreaHeight(), 0.0f, 1.0f};
    scissor_ = {0, 0, static_cast<int32_t>(RenderAreaWidth()), static_cast<int32_t>(RenderAreaHeight())};
    return D3D_OK;
}

D3DResult GLDevice::GetDepthStencilSurface(D3DSurface** surface)
{
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    if (depthStencil_ == nullptr)
        return D3DERR_NOTFOUND;
    depthStencil_->AddRef();
    *surface = depthStencil_;
    return D3D_OK;
}

// Every framebuffer object has a depth buffer of its own size; the surface set here only
// switches depth testing on or off (null = none).
D3DResult GLDevice::SetDepthStencilSurface(D3DSurface* surface)
{
    if (surface != nullptr && surface->GetKind() != D3DSurface::Kind::DepthStencil)
        return D3DERR_INVALIDCALL;
    Assign(depthStencil_, surface);
    return D3D_OK;
}

D3DResult GLDevice::GetRenderTargetData(D3DSurface* renderTarget, D3DSurface* destination)
{
    if (renderTarget == nullptr)
        return D3DERR_INVALIDCALL;
    return GetRenderTargetRows(renderTarget, destination, 0, renderTarget->GetHeight());
}

D3DResult GLDevice::GetRenderTargetRows(D3DSurface* renderTarget, D3DSurface* destination, uint32_t firstRow,
                                        uint32_t rowCount)
{
    if (renderTarget == nullptr || destination == nullptr ||
        destination->GetKind() != D3DSurface::Kind::Plain ||
        destination->GetWidth() != renderTarget->GetWidth() ||
        destination->GetHeight() != renderTarget->GetHeight() || firstRow > renderTarget->GetHeight() ||
        rowCount > renderTarget->GetHeight() - firstRow)
        return D3DERR_INVALIDCALL;
    const bool fromWindow = renderTarget == backBuffer_ && drawsIntoWindow_;
    const GLuint framebuffer = TargetFramebuffer(renderTarget);
    if (framebuffer == 0 && !fromWindow)
        return D3DERR_INVALIDCALL;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Once swapped, the window's frame is the one on show.
    if (fromWindow)
        glReadBuffer(windowPresented_ ? GL_FRONT : windowDrawBuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Row 0 of a framebuffer object is the picture's top row, as in the surface; the window's
    // is the bottom row.
    const uint32_t width = renderTarget->GetWidth();
    const uint32_t height = renderTarget->GetHeight();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    uint8_t* pixels = destination->GetPlainPixels() + firstRow * rowBytes;
    const uint32_t readRow = fromWindow ? height - firstRow - rowCount : firstRow;
    glReadPixels(0, static_cast<GLint>(readRow), static_cast<GLsizei>(width), static_cast<GLsizei>(rowCount),
                 GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    if (fromWindow)
    {
        for (uint32_t row = 0; row < rowCount / 2; ++row)
            std::swap_ranges(pixels + row * rowBytes, pixels + (row + 1) * rowBytes,
                             pixels + (rowCount - 1 - row) * rowBytes);
    }
    BindRenderTarget();
    if (destination->GetFormat() == D3DFMT_X8R8G8B8)
    {
        const size_t count = static_cast<size_t>(width) * rowCount;
        for (size_t i = 0; i < count; ++i)
            pixels[i * 4 + 3] = 0xFF;
    }
    return TakeGLError("GetRenderTargetData");
}

// ---- Cursor, dialog mode, queries ----

D3DResult GLDevice::SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, D3DSurface* image)
{
    if (image == nullptr || D3DFormatBytesPerPixel(image->GetFormat()) != 4 ||
        hotSpotX >= image->GetWidth() || hotSpotY >= image->GetHeight())
        return D3DERR_INVALIDCALL;
    const uint32_t width = image->GetWidth();
    const uint32_t height = image->GetHeight();
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    if (image->GetKind() == D3DSurface::Kind::TextureLevel)
    {
        if (D3DFailed(image->GetTexture()->CopyLevel(image->GetFace(), image->GetLevel(), pixels.data(),
                                                     width * 4)))
            return D3DERR_INVALIDCALL;
    }
    else if (image->GetKind() == D3DSurface::Kind::Plain)
    {
        std::memcpy(pixels.data(), image->GetPlainPixels(), pixels.size());
    }
    else
    {
        return D3DERR_INVALIDCALL;
    }
    if (image->GetFormat() == D3DFMT_X8R8G8B8)
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 0xFF;

    // Bytes B, G, R, A are SDL's ARGB8888 on a little-endian machine.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), static_cast<int>(width), static_cast<int>(height),
                                           32, static_cast<int>(width * 4), SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
        return D3DERR_INVALIDCALL;
    SDL_Cursor* cursor =
        SDL_CreateColorCursor(surface, static_cast<int>(hotSpotX), static_cast<int>(hotSpotY));
    SDL_FreeSurface(surface);
    if (cursor == nullptr)
    {
        // The headless drivers draw no cursor at all: nothing is wrong, so one plain line.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        {
            static bool told = false;
            if (!told)
                CompatLog("GL device: the %s video driver shows no cursor", driver);
            told = true;
            return D3D_OK;
        }
        CompatLog("GL device: cannot make a cursor: %s", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    SDL_SetCursor(cursor);
    if (cursor_ != nullptr)
        SDL_FreeCursor(cursor_);
    cursor_ = cursor;
    return D3D_OK;
}

void GLDevice::SetCursorPosition(int32_t x, int32_t y, uint32_t)
{
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    const int width = static_cast<int>(backBuffer_->GetWidth());
    const int height = static_cast<int>(backBuffer_->GetHeight());
    int windowX = 0;
    int windowY = 0;
    BackBufferToWindow(ShowBackBuffer(width, height, windowWidth, windowHeight, keepShape_), width, height, x,
                       y, windowX, windowY);
    SDL_WarpMouseInWindow(window_, windowX, windowY);
}

bool GLDevice::ShowCursor(bool show)
{
    const bool wasShown = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    return wasShown;
}

D3DResult GLDevice::SetDialogBoxMode(bool)
{
    return D3D_OK;
}

D3DResult GLDevice::CreateQuery(uint32_t, D3DQuery**)
{
    return D3DERR_NOTAVAILABLE;
}

} // namespace HV50
