/*
 * Sets up a Direct3D-style device on the OpenGL context that is current, and answers the calls
 * that concern the device as a whole. Create checks what the context offers before it builds
 * anything, then makes the back buffer and the default states; Reset repeats those last two steps
 * at a new size. GL objects given up elsewhere wait in a release queue, which is emptied at the
 * start of a scene, in Reset and in the destructor, so these need the context current. A pending
 * loss becomes a real one in BeginScene, and a successful Reset clears both.
 */
#include "compat/GLDevice.h"

// The device's creation and life: capabilities, loss and reset, scenes, the cursor.

#include "compat/CompatLog.h"
#include "compat/D3DBaseTexture.h"
#include "compat/D3DShader.h"
#include "compat/D3DSurface.h"
#include "compat/D3DVertexDeclaration.h"
#include "compat/GLDeviceSupport.h"
#include "compat/ViewFit.h"

#include <SDL2/SDL.h>
#include <cstdio>
#include <cstring>
#include <string>

namespace HV50
{

using namespace GLDeviceSupport;

// Empties GL's error queue, so that an old error is not blamed on a later call. Running out of
// memory outranks the rest whatever the order: GL_INVALID_ENUM followed by GL_OUT_OF_MEMORY gives
// D3DERR_OUTOFVIDEOMEMORY.
D3DResult GLDeviceSupport::TakeGLError(const char* where)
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

namespace
{

void CopyText(char* destination, size_t size, const std::string& text)
{
    // Text too long for the field is cut, and the field still ends with a zero.
    std::snprintf(destination, size, "%s", text.c_str());
}

} // namespace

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
    // The version must begin with its numbers: "4.6.0 ..." reads as 4 and 6 and becomes 46 below,
    // while a string that starts with a word gives no device.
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
    // The constructor already makes GL calls, so it runs only after the context has passed the
    // checks.
    std::unique_ptr<GLDevice> device(new GLDevice(window, provoking));
    device->rendererName_ = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The offscreen video driver's windows are never shown.
    const char* videoDriver = SDL_GetCurrentVideoDriver();
    device->windowShown_ = videoDriver == nullptr || std::strcmp(videoDriver, "offscreen") != 0;
    // The draw buffer is a setting of the bound framebuffer: binding 0 first makes the query
    // answer for the window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    device->windowDrawBuffer_ = static_cast<uint32_t>(drawBuffer);
    if (versionNumber >= 45 || SDL_GL_ExtensionSupported("GL_ARB_clip_control"))
        device->clipControl_ =
            reinterpret_cast<void (*)(uint32_t, uint32_t)>(SDL_GL_GetProcAddress("glClipControl"));
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &device->maxTextureSize_);
    // On failure the unique_ptr destroys the device, so the destructor must cope with one that has
    // no complete back buffer.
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
    // Flat shading takes its colour from a triangle's first vertex in Direct3D, but from the last
    // in OpenGL unless told otherwise.
    if (hasProvokingVertex)
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
}

// References go first and the queue is emptied after them, so that GL names queued by these last
// releases are still deleted.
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
    if (copyProgram_ != 0)
        glDeleteProgram(copyProgram_);
    if (cursor_ != nullptr)
        SDL_FreeCursor(cursor_);
}

void GLDevice::DeleteReleasedObjects()
{
    for (const D3DDeviceObjects& objects : releaseQueue_->Take())
    {
        if (objects.texture != 0)
        {
            glDeleteTextures(1, &objects.texture);
            // GL may give a deleted name to a new texture, which would then be taken to have the
            // old one's sampler settings.
            samplerCaches_.erase(objects.texture);
        }
        if (objects.framebuffer != 0)
            glDeleteFramebuffers(1, &objects.framebuffer);
        if (objects.depthBuffer != 0)
            glDeleteRenderbuffers(1, &objects.depthBuffer);
    }
}

// The structure is cleared first, so whatever is not set here reads as zero, that is, as not
// supported.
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

// Only the format asked about decides; the adapter, the usage and the resource type are ignored.
D3DResult GLDevice::CheckDeviceFormat(uint32_t, uint32_t, D3DFORMAT, uint32_t, uint32_t,
                                      D3DFORMAT checkFormat)
{
    return IsDeviceFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

D3DResult GLDevice::TestCooperativeLevel()
{
    // A lost device reports at once that it is ready for Reset; there is no stage in which the
    // caller has to wait.
    return lost_ ? D3DERR_DEVICENOTRESET : D3D_OK;
}

D3DResult GLDevice::Reset(uint32_t backBufferWidth, uint32_t backBufferHeight)
{
    // Refused before anything is let go, so a call with a zero size leaves the device as it was.
    if (backBufferWidth == 0 || backBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    // The device's own references go before the queue is emptied and the old back buffer
    // destroyed, so that nothing bound here outlives the buffer it belonged to.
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

// Turns a pending loss into a real one only here, so a scene that has begun is not cut short by
// it. From then on scenes are refused with D3DERR_DEVICELOST, and TestCooperativeLevel asks for
// the Reset that ends this.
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

D3DResult GLDevice::SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, D3DSurface* image)
{
    // The copies below count four bytes a pixel, and the hot spot must lie inside the image: for a
    // 32 by 32 image, 31 is the highest value.
    if (image == nullptr || D3DFormatBytesPerPixel(image->GetFormat()) != 4 ||
        hotSpotX >= image->GetWidth() || hotSpotY >= image->GetHeight())
        return D3DERR_INVALIDCALL;
    const uint32_t width = image->GetWidth();
    const uint32_t height = image->GetHeight();
    // Tightly packed rows: a 32 by 32 image takes 4096 bytes, with a pitch of 128.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    if (image->GetKind() == D3DSurface::Kind::TextureLevel)
    {
        if (D3DFailed(image->GetTexture()->CopyLevel(image->GetFace(), image->GetLevel(), pixels.data(),
                                                     width * 4)))
            return D3DERR_INVALIDCALL;
    }
    else if (image->GetKind() == D3DSurface::Kind::Plain)
    {
        // Copied in one piece, which relies on the plain surface's rows having no padding between
        // them.
        std::memcpy(pixels.data(), image->GetPlainPixels(), pixels.size());
    }
    else
    {
        return D3DERR_INVALIDCALL;
    }
    // The fourth byte of this format carries no meaning, but SDL would read it as alpha: it is
    // made opaque, or the cursor could vanish.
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
    // The surface only borrows the pixels and the cursor keeps its own copy, so both may go when
    // this function ends.
    SDL_FreeSurface(surface);
    if (cursor == nullptr)
    {
        // The headless drivers draw no cursor at all: nothing is wrong, so one plain line.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
        {
            // Said once per process, however often the game changes its cursor.
            static bool told = false;
            if (!told)
                CompatLog("GL device: the %s video driver shows no cursor", driver);
            told = true;
            return D3D_OK;
        }
        CompatLog("GL device: cannot make a cursor: %s", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    // The new cursor is put in use before the old one is freed, so the cursor being freed is not
    // the one showing.
    SDL_SetCursor(cursor);
    if (cursor_ != nullptr)
        SDL_FreeCursor(cursor_);
    cursor_ = cursor;
    return D3D_OK;
}

// The position comes in back buffer pixels, while SDL wants window coordinates. It goes through
// the rectangle in which the back buffer is shown, so it stays right when the window has another
// size or shape.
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

// The state is queried before it is changed, since the caller gets the former one. It is a plain
// switch, not a count: after two calls that hide the cursor, one call shows it again.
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

// No query type is offered and the output pointer is not written, so callers must go by the
// result.
D3DResult GLDevice::CreateQuery(uint32_t, D3DQuery**)
{
    return D3DERR_NOTAVAILABLE;
}

} // namespace HV50
