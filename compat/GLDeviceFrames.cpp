#include "compat/GLDevice.h"

// Frame targets: the back buffer and the path frames take to the window, render targets and their
// depth buffers, clears, and reading pixels back.

#include "compat/CompatLog.h"
#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"
#include "compat/GLDeviceSupport.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <vector>

namespace HV50
{

using namespace GLDeviceSupport;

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
    // A texture, which Present draws onto the window.
    glGenTextures(1, &backColour_);
    glBindTexture(GL_TEXTURE_2D, backColour_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &backFramebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backColour_, 0);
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
        glDeleteTextures(1, &backColour_);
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

uint32_t GLDevice::RenderAreaWidth() const
{
    return renderTarget_ != nullptr ? renderTarget_->GetWidth() : 0;
}

uint32_t GLDevice::RenderAreaHeight() const
{
    return renderTarget_ != nullptr ? renderTarget_->GetHeight() : 0;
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
    return HandOutDepthStencil(depthStencil_, surface);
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

} // namespace HV50
