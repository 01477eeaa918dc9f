/*
 * Stands in for a drawing device without drawing: each device call appends a text line to calls_
 * and answers from the configured answers_ and a small amount of kept state. Render states,
 * transforms, the viewport, bound textures and targets are stored, so getters return what setters
 * put there; many other setters only check their arguments. Draws keep a copy of the last accepted
 * vertices. A simulated device loss starts in BeginScene and lasts until a successful Reset, which
 * also rebuilds the back buffer and depth surface.
 */
#include "compat/D3DRecordingDevice.h"

#include "compat/D3DCubeTexture.h"
#include "compat/D3DShader.h"
#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"
#include "compat/D3DVertexDeclaration.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace HV50
{

namespace
{

// Objects are logged by serial number, as in "texture#5", not by address, which would differ
// between runs.
std::string Name(const char* kind, const D3DResource* object)
{
    return object == nullptr ? "null" : std::string(kind) + "#" + std::to_string(object->GetSerial());
}

// Red, green, blue, alpha: opaque orange reads "1 0.5 0 1".
std::string Colour(const D3DColorValue& value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g %g %g %g", value.r, value.g, value.b, value.a);
    return text;
}

// 100 becomes 128, while 128 stays 128 and 0 becomes 1.
uint32_t RoundUpToPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

// Maps a Direct3D transform number to an index in transforms_. Callers must check for -1, the
// answer for any transform not kept here.
int TransformSlot(uint32_t transform)
{
    switch (transform)
    {
    case D3DTS_WORLD:
        return 0;
    case D3DTS_VIEW:
        return 1;
    case D3DTS_PROJECTION:
        return 2;
    default:
        return -1;
    }
}

} // namespace

D3DRecordingDevice::D3DRecordingDevice(uint32_t backBufferWidth, uint32_t backBufferHeight)
{
    // Reset builds the surfaces and default states but records itself; clearing the log afterwards
    // lets a new device start with an empty one.
    Reset(backBufferWidth, backBufferHeight);
    calls_.clear();
}

D3DRecordingDevice::~D3DRecordingDevice()
{
    ReleaseAll();
}

void D3DRecordingDevice::ReleaseAll()
{
    for (D3DBaseTexture*& texture : textures_)
        Assign<D3DBaseTexture>(texture, nullptr);
    // The current target and backBuffer_ often name the same surface. Each slot was filled on its
    // own, so each is cleared on its own.
    Assign<D3DSurface>(renderTarget_, nullptr);
    Assign<D3DSurface>(depthStencil_, nullptr);
    Assign<D3DSurface>(backBuffer_, nullptr);
    Assign<D3DSurface>(autoDepthStencil_, nullptr);
}

void D3DRecordingDevice::Record(const char* format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    // Lines are cut at 511 characters.
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    calls_.emplace_back(line);
}

size_t D3DRecordingDevice::CountCalls(std::string_view prefix) const
{
    // Counts by the start of the line, so the bracket matters: "SetTexture(" counts only
    // SetTexture, while "SetTexture" counts SetTextureStageState as well. An empty prefix counts
    // every call.
    return static_cast<size_t>(std::count_if(
        calls_.begin(), calls_.end(),
        [&](const std::string& call) { return std::string_view(call).substr(0, prefix.size()) == prefix; }));
}

bool D3DRecordingDevice::HasFormat(D3DFORMAT format) const
{
    return std::find(answers_.formats.begin(), answers_.formats.end(), format) != answers_.formats.end();
}

D3DResult D3DRecordingDevice::GetDeviceCaps(D3DCaps* caps)
{
    // Recorded before the argument check, as in most calls here, so that refused calls show up in
    // the log too.
    Record("GetDeviceCaps()");
    if (caps == nullptr)
        return D3DERR_INVALIDCALL;
    *caps = D3DCaps{};
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->Caps2 = D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANAUTOGENMIPMAP;
    caps->AlphaCmpCaps = D3DPCMPCAPS_ALL;
    // The configured bits, such as power-of-two or square-only sizes, come on top of the three
    // always reported. CreateTexture obeys the same configured bits.
    caps->TextureCaps =
        answers_.textureCaps | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_CUBEMAP;
    caps->MaxTextureWidth = caps->MaxTextureHeight = 8192;
    caps->MaxActiveLights = D3DMaxLights;
    caps->MaxSimultaneousTextures = D3DMaxTextureStages;
    caps->MaxPrimitiveCount = answers_.maxPrimitiveCount;
    caps->VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps->PixelShaderVersion = D3DPS_VERSION(2, 0);
    return D3D_OK;
}

D3DResult D3DRecordingDevice::GetAdapterIdentifier(D3DAdapterIdentifier* identifier)
{
    Record("GetAdapterIdentifier()");
    if (identifier == nullptr)
        return D3DERR_INVALIDCALL;
    *identifier = D3DAdapterIdentifier{};
    std::snprintf(identifier->Description, sizeof(identifier->Description), "%s",
                  answers_.adapterDescription.c_str());
    std::snprintf(identifier->Driver, sizeof(identifier->Driver), "recording");
    return D3D_OK;
}

D3DResult D3DRecordingDevice::CheckDeviceFormat(uint32_t adapter, uint32_t deviceType,
                                                D3DFORMAT adapterFormat, uint32_t usage,
                                                uint32_t resourceType, D3DFORMAT checkFormat)
{
    Record("CheckDeviceFormat(%u, %u, %u, 0x%x, %u, %u)", adapter, deviceType, adapterFormat, usage,
           resourceType, checkFormat);
    // Only the checked format decides, by the same list that CreateTexture and CreateCubeTexture
    // use; adapter, usage and resource type are recorded but have no effect.
    return HasFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

D3DResult D3DRecordingDevice::TestCooperativeLevel()
{
    Record("TestCooperativeLevel()");
    // A lost device reports at once that it is ready for Reset; there is no phase in which the
    // caller must wait for it.
    return lost_ ? D3DERR_DEVICENOTRESET : D3D_OK;
}

D3DResult D3DRecordingDevice::Reset(uint32_t backBufferWidth, uint32_t backBufferHeight)
{
    Record("Reset(%u, %u)", backBufferWidth, backBufferHeight);
    // Refused before anything is released, so a bad size leaves the surfaces and states as they
    // were.
    if (backBufferWidth == 0 || backBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    // Must come before the creations below, which store straight into backBuffer_ and
    // autoDepthStencil_ and would overwrite surfaces still held there. Bound textures are dropped
    // as well.
    ReleaseAll();
    backBuffer_ = D3DSurface::CreateBackBuffer(backBufferWidth, backBufferHeight);
    autoDepthStencil_ = D3DSurface::CreateDepthStencil(backBufferWidth, backBufferHeight, D3DFMT_D16);
    // The new back buffer and its depth surface become the current targets. They stay in their own
    // slots too, so that SetRenderTarget can recognise the back buffer later.
    Assign(renderTarget_, backBuffer_);
    Assign(depthStencil_, autoDepthStencil_);
    // Every render state reads as 0 until it is set, not as Direct3D's own default.
    std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
    for (D3DMatrix& transform : transforms_)
    {
        transform = D3DMatrix{};
        // Zeroed first, then ones on the diagonal: each transform starts as the identity.
        for (int i = 0; i < 4; ++i)
            transform.m[i][i] = 1.0f;
    }
    // The viewport covers the whole new back buffer with the full depth range.
    viewport_ = {0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f};
    // Only this point ends a loss. A loss that was pending but had not yet struck is cancelled
    // too.
    lost_ = false;
    lossPending_ = false;
    return D3D_OK;
}

D3DResult D3DRecordingDevice::BeginScene()
{
    Record("BeginScene()");
    // A pending loss strikes when the next scene begins: this call already answers
    // D3DERR_DEVICELOST, and so do later BeginScene and Present calls until Reset.
    if (lossPending_)
    {
        lossPending_ = false;
        lost_ = true;
    }
    return lost_ ? D3DERR_DEVICELOST : D3D_OK;
}

D3DResult D3DRecordingDevice::EndScene()
{
    Record("EndScene()");
    return D3D_OK;
}

D3DResult D3DRecordingDevice::Present()
{
    Record("Present()");
    return lost_ ? D3DERR_DEVICELOST : D3D_OK;
}

D3DResult D3DRecordingDevice::Clear(uint32_t count, const D3DRect*, uint32_t flags, D3DCOLOR colour, float z,
                                    uint32_t stencil)
{
    // The number of rectangles is recorded, but not the rectangles themselves.
    Record("Clear(%u, %u, 0x%08x, %g, %u)", count, flags, colour, z, stencil);
    return flags == 0 ? D3DERR_INVALIDCALL : D3D_OK;
}

D3DResult D3DRecordingDevice::SetRenderState(uint32_t state, uint32_t value)
{
    Record("SetRenderState(%u, %u)", state, value);
    // The state number indexes renderStates_, so it is checked before the store. A refused call is
    // still in the log.
    if (state >= D3DRS_COUNT)
        return D3DERR_INVALIDCALL;
    renderStates_[state] = value;
    return D3D_OK;
}

D3DResult D3DRecordingDevice::GetRenderState(uint32_t state, uint32_t* value)
{
    Record("GetRenderState(%u)", state);
    if (state >= D3DRS_COUNT || value == nullptr)
        return D3DERR_INVALIDCALL;
    *value = renderStates_[state];
    return D3D_OK;
}

D3DResult D3DRecordingDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    Record("SetTextureStageState(%u, %u, %u)", stage, type, value);
    // Nothing is stored: the value can be checked only through the log. The same holds for sampler
    // states.
    return stage < 8 && type < D3DTSS_COUNT ? D3D_OK : D3DERR_INVALIDCALL;
}

D3DResult D3DRecordingDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    Record("SetSamplerState(%u, %u, %u)", sampler, type, value);
    return sampler < 16 && type < D3DSAMP_COUNT ? D3D_OK : D3DERR_INVALIDCALL;
}

D3DResult D3DRecordingDevice::SetTexture(uint32_t stage, D3DBaseTexture* texture)
{
    Record("SetTexture(%u, %s)", stage, Name("texture", texture).c_str());
    // Scratch textures cannot be bound, as in Direct3D. A null texture is accepted and empties the
    // stage.
    if (stage >= D3DMaxTextureStages || (texture != nullptr && texture->GetPool() == D3DPOOL_SCRATCH))
        return D3DERR_INVALIDCALL;
    Assign(textures_[stage], texture);
    return D3D_OK;
}

D3DResult D3DRecordingDevice::SetTransform(uint32_t transform, const D3DMatrix* matrix)
{
    const int slot = TransformSlot(transform);
    if (matrix == nullptr || slot < 0)
    {
        Record("SetTransform(%u, null)", transform);
        return D3DERR_INVALIDCALL;
    }
    const auto& m = matrix->m;
    // The matrix is logged row by row with commas between rows. In Direct3D's row-vector layout a
    // translation by (5, 6, 7) therefore shows in the last group, as "5 6 7 1".
    Record("SetTransform(%u, %g %g %g %g, %g %g %g %g, %g %g %g %g, %g %g %g %g)", transform, m[0][0],
           m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3], m[2][0], m[2][1], m[2][2], m[2][3],
           m[3][0], m[3][1], m[3][2], m[3][3]);
    transforms_[slot] = *matrix;
    return D3D_OK;
}

D3DResult D3DRecordingDevice::GetTransform(uint32_t transform, D3DMatrix* matrix)
{
    Record("GetTransform(%u)", transform);
    const int slot = TransformSlot(transform);
    if (matrix == nullptr || slot < 0)
        return D3DERR_INVALIDCALL;
    *matrix = transforms_[slot];
    return D3D_OK;
}

D3DResult D3DRecordingDevice::SetViewport(const D3DViewport* viewport)
{
    if (viewport == nullptr)
    {
        Record("SetViewport(null)");
        return D3DERR_INVALIDCALL;
    }
    Record("SetViewport(%u, %u, %u, %u, %g, %g)", viewport->X, viewport->Y, viewport->Width, viewport->Height,
           viewport->MinZ, viewport->MaxZ);
    // The viewport must be non-empty and lie within the current render target. On a target 640
    // wide, X 320 with Width 320 fits, while Width 321 ends at 641 and is refused. The old
    // viewport then stays, so the target has to be set before a viewport meant for it.
    if (viewport->Width == 0 || viewport->Height == 0 ||
        viewport->X + viewport->Width > renderTarget_->GetWidth() ||
        viewport->Y + viewport->Height > renderTarget_->GetHeight())
        return D3DERR_INVALIDCALL;
    viewport_ = *viewport;
    return D3D_OK;
}

D3DResult D3DRecordingDevice::GetViewport(D3DViewport* viewport)
{
    Record("GetViewport()");
    if (viewport == nullptr)
        return D3DERR_INVALIDCALL;
    *viewport = viewport_;
    return D3D_OK;
}

D3DResult D3DRecordingDevice::SetScissorRect(const D3DRect* rect)
{
    if (rect == nullptr)
    {
        Record("SetScissorRect(null)");
        return D3DERR_INVALIDCALL;
    }
    // The rectangle is only logged: it is not kept or compared with the target.
    Record("SetScissorRect(%d, %d, %d, %d)", rect->left, rect->top, rect->right, rect->bottom);
    return D3D_OK;
}

D3DResult D3DRecordingDevice::LightEnable(uint32_t index, bool enable)
{
    Record("LightEnable(%u, %d)", index, enable ? 1 : 0);
    return index < D3DMaxLights ? D3D_OK : D3DERR_INVALIDCALL;
}

D3DResult D3DRecordingDevice::SetLight(uint32_t index, const D3DLight* light)
{
    if (light == nullptr)
    {
        Record("SetLight(%u, null)", index);
        return D3DERR_INVALIDCALL;
    }
    // The log names type, diffuse colour, position and direction; the light's other fields are
    // left out. The text from Colour is a temporary that lives until Record returns, so passing
    // its c_str is valid.
    Record("SetLight(%u, type %u, diffuse %s, position %g %g %g, direction %g %g %g)", index, light->Type,
           Colour(light->Diffuse).c_str(), light->Position.x, light->Position.y, light->Position.z,
           light->Direction.x, light->Direction.y, light->Direction.z);
    return index < D3DMaxLights ? D3D_OK : D3DERR_INVALIDCALL;
}

D3DResult D3DRecordingDevice::SetMaterial(const D3DMaterial* material)
{
    if (material == nullptr)
    {
        Record("SetMaterial(null)");
        return D3DERR_INVALIDCALL;
    }
    // Four separate Colour results are alive at once here, so each argument keeps its own text.
    Record("SetMaterial(diffuse %s, ambient %s, specular %s, emissive %s, power %g)",
           Colour(material->Diffuse).c_str(), Colour(material->Ambient).c_str(),
           Colour(material->Specular).c_str(), Colour(material->Emissive).c_str(), material->Power);
    return D3D_OK;
}

D3DResult D3DRecordingDevice::SetFVF(uint32_t fvf)
{
    Record("SetFVF(0x%x)", fvf);
    return D3D_OK;
}

D3DResult D3DRecordingDevice::CreateVertexDeclaration(const D3DVertexElement* elements,
                                                      D3DVertexDeclaration** declaration)
{
    if (elements == nullptr || declaration == nullptr)
    {
        Record("CreateVertexDeclaration() failed");
        return D3DERR_INVALIDCALL;
    }
    *declaration = new D3DVertexDeclaration(elements);
    // Recorded after the creation because the line names the new object and its element count. A
    // failed call gets a line of its own above.
    Record("CreateVertexDeclaration(%zu elements) -> %s", (*declaration)->GetElements().size(),
           Name("declaration", *declaration).c_str());
    return D3D_OK;
}

D3DResult D3DRecordingDevice::SetVertexDeclaration(D3DVertexDeclaration* declaration)
{
    Record("SetVertexDeclaration(%s)", Name("declaration", declaration).c_str());
    return D3D_OK;
}

D3DResult D3DRecordingDevice::CreateVertexShader(const char* source, D3DVertexShader** shader)
{
    if (source == nullptr || shader == nullptr)
    {
        Record("CreateVertexShader() failed");
        return D3DERR_INVALIDCALL;
    }
    *shader = new D3DVertexShader(source);
    // The source text is passed to the shader object but not logged; the serial number links this
    // line to later SetVertexShader lines.
    Record("CreateVertexShader() -> %s", Name("shader", *shader).c_str());
    return D3D_OK;
}

D3DResult D3DRecordingDevice::CreatePixelShader(const char* source, D3DPixelShader** shader)
{
    if (source == nullptr || shader == nullptr)
    {
        Record("CreatePixelShader() failed");
        return D3DERR_INVALIDCALL;
    }
    *shader = new D3DPixelShader(source);
    Record("CreatePixelShader() -> %s", Name("shader", *shader).c_str());
    return D3D_OK;
}

D3DResult D3DRecordingDevice::SetVertexShader(D3DVertexShader* shader)
{
    Record("SetVertexShader(%s)", Name("shader", shader).c_str());
    return D3D_OK;
}

D3DResult D3DRecordingDevice::SetPixelShader(D3DPixelShader* shader)
{
    Record("SetPixelShader(%s)", Name("shader", shader).c_str());
    return D3D_OK;
}

D3DResult D3DRecordingDevice::SetVertexShaderConstantF(uint32_t startRegister, const float* data,
                                                       uint32_t vector4Count)
{
    // The log has the first register and the number of four-float vectors, not the floats
    // themselves. No register range is checked, only that data is given.
    Record("SetVertexShaderConstantF(%u, %u)", startRegister, vector4Count);
    return data != nullptr ? D3D_OK : D3DERR_INVALIDCALL;
}

D3DResult D3DRecordingDevice::SetPixelShaderConstantF(uint32_t startRegister, const float* data,
                                                      uint32_t vector4Count)
{
    Record("SetPixelShaderConstantF(%u, %u)", startRegister, vector4Count);
    return data != nullptr ? D3D_OK : D3DERR_INVALIDCALL;
}

D3DResult D3DRecordingDevice::DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount,
                                              const void* vertices, uint32_t stride)
{
    Record("DrawPrimitiveUP(%u, %u, %u)", primitiveType, primitiveCount, stride);
    const uint32_t count = D3DVertexCountForPrimitives(primitiveType, primitiveCount);
    // A draw above the configured primitive limit is refused, so callers that should split large
    // batches can be tested. A refused draw leaves lastVertices_ from the draw before.
    if (vertices == nullptr || count == 0 || primitiveCount > answers_.maxPrimitiveCount)
        return D3DERR_INVALIDCALL;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // The caller's memory need only last for the call, so the bytes are copied: 6 vertices with a
    // stride of 24 make 144 bytes. Each accepted draw replaces the previous copy.
    lastVertices_.assign(bytes, bytes + static_cast<size_t>(count) * stride);
    return D3D_OK;
}

D3DResult D3DRecordingDevice::DrawIndexedPrimitiveUP(uint32_t primitiveType, uint32_t minVertexIndex,
                                                     uint32_t vertexCount, uint32_t primitiveCount,
                                                     const void* indices, D3DFORMAT indexFormat,
                                                     const void* vertices, uint32_t stride)
{
    Record("DrawIndexedPrimitiveUP(%u, %u, %u, %u, %u, %u)", primitiveType, minVertexIndex, vertexCount,
           primitiveCount, indexFormat, stride);
    // Only 16-bit indices are accepted. The vertex count for the primitives serves here merely as
    // a test for a drawable type and count.
    if (vertices == nullptr || indices == nullptr || indexFormat != D3DFMT_INDEX16 ||
        D3DVertexCountForPrimitives(primitiveType, primitiveCount) == 0 ||
        primitiveCount > answers_.maxPrimitiveCount)
        return D3DERR_INVALIDCALL;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    // The copy is sized by the caller's vertexCount, not by the number of indices. The indices
    // themselves are not kept.
    lastVertices_.assign(bytes, bytes + static_cast<size_t>(vertexCount) * stride);
    return D3D_OK;
}

// Sizes are rounded up as a device with the configured limits would store them.
D3DResult D3DRecordingDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                            D3DFORMAT format, uint32_t pool, D3DTexture** texture)
{
    uint32_t storedWidth = width;
    uint32_t storedHeight = height;
    // Scratch textures never reach the device, so its size limits do not apply to them.
    if (pool != D3DPOOL_SCRATCH)
    {
        if ((answers_.textureCaps & D3DPTEXTURECAPS_POW2) != 0)
        {
            storedWidth = RoundUpToPowerOfTwo(storedWidth);
            storedHeight = RoundUpToPowerOfTwo(storedHeight);
        }
        // Applied after the rounding, so both rules hold together: with both limits, 100 x 30
        // first becomes 128 x 32 and then 128 x 128.
        if ((answers_.textureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0)
            storedWidth = storedHeight = std::max(storedWidth, storedHeight);
    }
    D3DResult result = D3D_OK;
    // Render targets and dynamic textures are accepted only in the default pool. Invalid arguments
    // win over an unknown format when both apply.
    if (texture == nullptr || width == 0 || height == 0 ||
        ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) != 0 && pool != D3DPOOL_DEFAULT))
        result = D3DERR_INVALIDCALL;
    else if (!HasFormat(format))
        result = D3DERR_NOTAVAILABLE;
    // The caller's pointer is written only on success. The release queue is null, as this device
    // makes no device objects that would need freeing.
    if (result == D3D_OK)
        *texture = new D3DTexture({D3DRTYPE_TEXTURE, storedWidth, storedHeight, levels, usage, format, pool},
                                  nullptr);
    // Logs the size asked for, not the rounded one; the stored size is read from the texture. The
    // name is taken only on success, since the pointer may be null or unset otherwise.
    Record("CreateTexture(%u, %u, %u, 0x%x, %u, %u) -> %s", width, height, levels, usage, format, pool,
           result == D3D_OK ? Name("texture", *texture).c_str() : "failed");
    return result;
}

D3DResult D3DRecordingDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage,
                                                D3DFORMAT format, uint32_t pool, D3DCubeTexture** texture)
{
    D3DResult result = D3D_OK;
    if (texture == nullptr || edge == 0)
        result = D3DERR_INVALIDCALL;
    else if (!HasFormat(format))
        result = D3DERR_NOTAVAILABLE;
    // The edge is stored as asked: the configured size limits are applied to 2D textures only.
    if (result == D3D_OK)
        *texture =
            new D3DCubeTexture({D3DRTYPE_CUBETEXTURE, edge, edge, levels, usage, format, pool}, nullptr);
    Record("CreateCubeTexture(%u, %u, 0x%x, %u, %u) -> %s", edge, levels, usage, format, pool,
           result == D3D_OK ? Name("texture", *texture).c_str() : "failed");
    return result;
}

D3DResult D3DRecordingDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                                          uint32_t pool, D3DSurface** surface)
{
    // Judged by whether the format has a known pixel size, not by the configured list, so a plain
    // surface can have a format that CreateTexture refuses.
    const bool valid = surface != nullptr && width != 0 && height != 0 && D3DFormatBytesPerPixel(format) != 0;
    if (valid)
        *surface = D3DSurface::CreatePlain(width, height, format, pool);
    Record("CreateOffscreenPlainSurface(%u, %u, %u, %u) -> %s", width, height, format, pool,
           valid ? Name("surface", *surface).c_str() : "failed");
    return valid ? D3D_OK : D3DERR_INVALIDCALL;
}

D3DResult D3DRecordingDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                                        uint32_t multiSample, uint32_t, bool discard,
                                                        D3DSurface** surface)
{
    const bool valid = surface != nullptr && width != 0 && height != 0;
    const bool known = format == D3DFMT_D16 || format == D3DFMT_D32;
    if (valid && known)
        *surface = D3DSurface::CreateDepthStencil(width, height, format);
    Record("CreateDepthStencilSurface(%u, %u, %u, %u, %d) -> %s", width, height, format, multiSample,
           discard ? 1 : 0, valid && known ? Name("surface", *surface).c_str() : "failed");
    // Bad arguments answer D3DERR_INVALIDCALL even if the format is unknown as well; with good
    // arguments, formats other than D16 and D32 answer D3DERR_NOTAVAILABLE.
    return !valid ? D3DERR_INVALIDCALL : known ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// A render-target texture's memory is its picture here.
D3DResult D3DRecordingDevice::GetRenderTargetData(D3DSurface* renderTarget, D3DSurface* destination)
{
    Record("GetRenderTargetData(%s, %s)", Name("surface", renderTarget).c_str(),
           Name("surface", destination).c_str());
    // The destination must be a plain surface of exactly the same size, since the copy does no
    // scaling.
    if (renderTarget == nullptr || destination == nullptr ||
        destination->GetKind() != D3DSurface::Kind::Plain ||
        renderTarget->GetWidth() != destination->GetWidth() ||
        renderTarget->GetHeight() != destination->GetHeight())
        return D3DERR_INVALIDCALL;
    // Other targets, such as the back buffer, have no pixels here. The call succeeds and leaves
    // the destination unchanged.
    if (renderTarget->GetKind() != D3DSurface::Kind::TextureLevel)
        return D3D_OK;
    return renderTarget->GetTexture()->CopyLevel(renderTarget->GetFace(), renderTarget->GetLevel(),
                                                 destination->GetPlainPixels(), destination->GetPlainPitch());
}

D3DResult D3DRecordingDevice::GetRenderTarget(uint32_t index, D3DSurface** surface)
{
    Record("GetRenderTarget(%u)", index);
    if (index != 0 || surface == nullptr)
        return D3DERR_INVALIDCALL;
    // The caller gets a reference of its own and has to release it, while the device keeps the one
    // in renderTarget_.
    renderTarget_->AddRef();
    *surface = renderTarget_;
    return D3D_OK;
}

D3DResult D3DRecordingDevice::SetRenderTarget(uint32_t index, D3DSurface* surface)
{
    Record("SetRenderTarget(%u, %s)", index, Name("surface", surface).c_str());
    // Only this device's back buffer or a level of a texture created with render-target usage can
    // be drawn to; null is refused, unlike for the depth surface.
    const bool drawable = surface != nullptr &&
                          (surface == backBuffer_ || (surface->GetKind() == D3DSurface::Kind::TextureLevel &&
                                                      surface->GetTexture()->IsRenderTarget()));
    if (index != 0 || !drawable)
        return D3DERR_INVALIDCALL;
    Assign(renderTarget_, surface);
    // As in Direct3D 9, a new target resets the viewport to its full size, so a caller's own
    // viewport must be set after the target.
    viewport_ = {0, 0, surface->GetWidth(), surface->GetHeight(), 0.0f, 1.0f};
    return D3D_OK;
}

D3DResult D3DRecordingDevice::GetDepthStencilSurface(D3DSurface** surface)
{
    Record("GetDepthStencilSurface()");
    return HandOutDepthStencil(depthStencil_, surface);
}

D3DResult D3DRecordingDevice::SetDepthStencilSurface(D3DSurface* surface)
{
    Record("SetDepthStencilSurface(%s)", Name("surface", surface).c_str());
    // Null is accepted and means drawing without a depth surface. The size is not compared with
    // the render target.
    if (surface != nullptr && surface->GetKind() != D3DSurface::Kind::DepthStencil)
        return D3DERR_INVALIDCALL;
    Assign(depthStencil_, surface);
    return D3D_OK;
}

D3DResult D3DRecordingDevice::SetCursorProperties(uint32_t hotSpotX, uint32_t hotSpotY, D3DSurface* image)
{
    Record("SetCursorProperties(%u, %u, %s)", hotSpotX, hotSpotY, Name("surface", image).c_str());
    return image != nullptr ? D3D_OK : D3DERR_INVALIDCALL;
}

void D3DRecordingDevice::SetCursorPosition(int32_t x, int32_t y, uint32_t flags)
{
    Record("SetCursorPosition(%d, %d, %u)", x, y, flags);
}

bool D3DRecordingDevice::ShowCursor(bool show)
{
    Record("ShowCursor(%d)", show ? 1 : 0);
    // Returns the previous visibility, as Direct3D does, so a caller can restore it later.
    const bool wasShown = cursorShown_;
    cursorShown_ = show;
    return wasShown;
}

D3DResult D3DRecordingDevice::SetDialogBoxMode(bool enable)
{
    Record("SetDialogBoxMode(%d)", enable ? 1 : 0);
    return D3D_OK;
}

namespace
{

// The resource-manager query over fixed figures: the first answer after each issue is "not ready".
class RecordingResourceQuery final : public D3DQuery
{
public:
    // The figures are copied, so changing the device's answers later does not affect a query
    // already made.
    explicit RecordingResourceQuery(const D3DDevInfoResourceManager& figures) : figures_(figures) {}

    D3DResult Issue(uint32_t /*flags*/) override
    {
        // Each Issue makes the next GetData with the right size answer "not ready" once more.
        ready_ = false;
        return D3D_OK;
    }
    D3DResult GetData(void* data, uint32_t size, uint32_t /*flags*/) override
    {
        // A wrong size is refused before the ready flag is touched, so it does not use up the "not
        // ready" answer.
        if (size != sizeof figures_)
            return D3DERR_INVALIDCALL;
        if (!ready_)
        {
            // The first call answers D3D_S_FALSE and the second delivers, which makes callers go
            // through their polling path. A query that was never issued behaves the same way.
            ready_ = true;
            return D3D_S_FALSE;
        }
        std::memcpy(data, &figures_, sizeof figures_);
        return D3D_OK;
    }

private:
    D3DDevInfoResourceManager figures_;
    bool ready_ = false;
};

} // namespace

D3DResult D3DRecordingDevice::CreateQuery(uint32_t type, D3DQuery** query)
{
    Record("CreateQuery(%u)", type);
    // Without configured figures the device acts like one that lacks the query, so the caller's
    // fallback can be tested.
    if (type != D3DQUERYTYPE_RESOURCEMANAGER || !answers_.resourceStats || query == nullptr)
        return D3DERR_NOTAVAILABLE;
    *query = new RecordingResourceQuery(*answers_.resourceStats);
    return D3D_OK;
}

} // namespace HV50
