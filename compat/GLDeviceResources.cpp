/*
 * Checks creation requests and hands back new declarations, shaders, textures and surfaces; a
 * refused request leaves the caller's out pointer untouched. Shader source is compiled while the
 * request is handled, but a texture gets no OpenGL object until PrepareTexture is called for it.
 * TargetFramebuffer relies on that same step, since it attaches the texture made here to a
 * framebuffer object. The OpenGL name is kept in the texture's own device objects, so later calls
 * find it there and only bind and update it.
 */
#include "compat/GLDevice.h"

// Resources: textures, surfaces, vertex declarations and shaders made by the device, and the
// upload of a texture's pixels to OpenGL when it is next drawn.

#include "compat/D3DCubeTexture.h"
#include "compat/D3DShader.h"
#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"
#include "compat/D3DVertexDeclaration.h"
#include "compat/GLDeviceSupport.h"

namespace HV50
{

using namespace GLDeviceSupport;

namespace
{

GLint InternalFormat(D3DFORMAT format)
{
    // Without alpha storage, sampling returns alpha 1 whatever the fourth byte of the uploaded
    // pixels holds.
    return format == D3DFMT_A8R8G8B8 ? GL_RGBA8 : GL_RGB8;
}

} // namespace

D3DResult GLDevice::CreateVertexDeclaration(const D3DVertexElement* elements,
                                            D3DVertexDeclaration** declaration)
{
    if (elements == nullptr || declaration == nullptr)
        return D3DERR_INVALIDCALL;
    *declaration = new D3DVertexDeclaration(elements);
    return D3D_OK;
}

D3DResult GLDevice::CreateVertexShader(const char* source, D3DVertexShader** shader)
{
    // The null checks come first, so nothing is compiled for a call that has nowhere to put its
    // result. Source that fails to compile is refused here instead of at a draw.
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

// Creates the texture's OpenGL object on first use and uploads what changed since; leaves it
// bound to the active unit.
bool GLDevice::PrepareTexture(D3DBaseTexture* texture)
{
    const bool cube = texture->GetType() == D3DRTYPE_CUBETEXTURE;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const GLint internalFormat = InternalFormat(texture->GetFormat());
    // Must stay a reference: the name generated below is stored through it, and a copy would make
    // a new OpenGL object on each call.
    D3DDeviceObjects& objects = texture->GetDeviceObjects();
    if (objects.texture == 0)
    {
        glGenTextures(1, &objects.texture);
        glBindTexture(target, objects.texture);
        const bool generated = (texture->GetUsage() & D3DUSAGE_AUTOGENMIPMAP) != 0;
        // OpenGL otherwise expects mipmaps down to 1x1 and treats a shorter chain as incomplete
        // when filtering between levels. Three levels give a maximum of 2. Generated chains run
        // the whole way down, so they keep the default.
        if (!generated)
            glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture->GetLevelCount() - 1));
        // Allocates level 0 without pixels, so that a framebuffer object has an image to attach;
        // its contents are undefined until something is drawn or cleared.
        if (texture->IsRenderTarget())
            glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, static_cast<GLsizei>(texture->GetLevelWidth(0)),
                         static_cast<GLsizei>(texture->GetLevelHeight(0)), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         nullptr);
    }
    else
    {
        glBindTexture(target, objects.texture);
    }
    // A render target's picture comes from drawing, so nothing is uploaded over it.
    if (!texture->IsRenderTarget())
    {
        bool firstLevelChanged = false;
        texture->UploadChangedLevels(
            [&](uint32_t face, uint32_t level, uint32_t width, uint32_t height, const uint8_t* pixels)
            {
                // The six face targets have consecutive values, so face 2 becomes
                // GL_TEXTURE_CUBE_MAP_POSITIVE_Y.
                const GLenum faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
                glTexImage2D(faceTarget, static_cast<GLint>(level), internalFormat,
                             static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGRA,
                             GL_UNSIGNED_BYTE, pixels);
                firstLevelChanged = firstLevelChanged || level == 0;
            });
        // Smaller levels are derived from level 0, so they are rebuilt only when that changed, and
        // once after the uploads, because a cube map needs all its faces in place first.
        if (firstLevelChanged && (texture->GetUsage() & D3DUSAGE_AUTOGENMIPMAP) != 0)
            glGenerateMipmap(target);
    }
    return TakeGLError("texture upload") == D3D_OK;
}

D3DResult GLDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  D3DFORMAT format, uint32_t pool, D3DTexture** texture)
{
    if (texture == nullptr || width == 0 || height == 0)
        return D3DERR_INVALIDCALL;
    if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) != 0 && pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    if (!IsDeviceFormat(format))
        return D3DERR_NOTAVAILABLE;
    // A side equal to maxTextureSize_ still passes; with a limit of 4096, 4097 is refused, as an
    // invalid call for the scratch pool and as lack of video memory for the others.
    if (width > static_cast<uint32_t>(maxTextureSize_) || height > static_cast<uint32_t>(maxTextureSize_))
        return pool == D3DPOOL_SCRATCH ? D3DERR_INVALIDCALL : D3DERR_OUTOFVIDEOMEMORY;
    *texture = new D3DTexture({D3DRTYPE_TEXTURE, width, height, levels, usage, format, pool}, releaseQueue_);
    return D3D_OK;
}

D3DResult GLDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                      uint32_t pool, D3DCubeTexture** texture)
{
    // Render-target cubes are refused because PrepareTexture allocates targets as plain 2D images
    // and TargetFramebuffer accepts only 2D textures.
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
    // The format does not set the precision of framebuffer objects: MakeTargetDepth gives them 24
    // bits, and a surface set on the device only switches depth testing on.
    if (format != D3DFMT_D16 && format != D3DFMT_D32)
        return D3DERR_NOTAVAILABLE;
    *surface = D3DSurface::CreateDepthStencil(width, height, format);
    return D3D_OK;
}

} // namespace HV50
