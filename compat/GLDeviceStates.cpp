/*
 * Checks arguments and stores them in the device's members, where a setting lasts until it is set
 * again or ResetStates puts the starting values back. Plain structures are copied, so the caller's
 * may go away after the call; textures, shaders and the declaration are kept as pointers through
 * Assign. A refused call returns D3DERR_INVALIDCALL before any member or output changes, so the
 * former state stays in force. Order matters in two places: the later of SetFVF and
 * SetVertexDeclaration decides the vertex layout, and SetViewport is measured against the render
 * area at the time of the call.
 */
#include "compat/GLDevice.h"

// The device's state: Direct3D's render, stage and sampler states, transforms, lights and
// material, vertex input and shaders, as the caller sets them; drawing applies them.

#include "compat/D3DShader.h"
#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"
#include "compat/D3DVertexDeclaration.h"
#include "compat/GLDeviceSupport.h"

#include <algorithm>
#include <cstring>

namespace HV50
{

using namespace GLDeviceSupport;

namespace
{

D3DMatrix Identity()
{
    D3DMatrix matrix{};
    for (int i = 0; i < 4; ++i)
        matrix.m[i][i] = 1.0f;
    return matrix;
}

} // namespace

// Direct3D's state after creation or a reset.
void GLDevice::ResetStates()
{
    // Cleared first, so a state without a line of its own below reads 0; clearing later would wipe
    // the values set here.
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
    // Stage 0 multiplies the texture's colour by the current one and takes alpha from the texture
    // alone. Direct3D stops at the first stage whose colour operation is disabled, so until stage
    // 1 is set only one texture takes part.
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
    // The type is spelled out here and below because nullptr gives Assign no pointee type to
    // deduce.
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
    // The device's own surfaces come back before the viewport and scissor are set, as both are
    // sized from the render area.
    Assign(renderTarget_, backBuffer_);
    Assign(depthStencil_, autoDepthStencil_);
    BindRenderTarget();
    // With an 800 x 600 render area the viewport becomes 0, 0, 800, 600 with depth 0 to 1. The
    // scissor holds corners instead of a size, and gets the same numbers because it starts at 0,
    // 0.
    viewport_ = {0, 0, RenderAreaWidth(), RenderAreaHeight(), 0.0f, 1.0f};
    scissor_ = {0, 0, static_cast<int32_t>(RenderAreaWidth()), static_cast<int32_t>(RenderAreaHeight())};
}

// Only the state number is checked, since it indexes renderStates_; any value is accepted and
// reads back unchanged through GetRenderState.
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

// Stage and type both index stageStates_, so both are checked, while the value is stored as given.
// Stage 7 is the last one accepted.
D3DResult GLDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    if (stage >= 8 || type >= D3DTSS_COUNT)
        return D3DERR_INVALIDCALL;
    stageStates_[stage][type] = value;
    return D3D_OK;
}

// Samplers are numbered apart from the 8 texture stages: 0 to 15 are accepted here.
D3DResult GLDevice::SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value)
{
    if (sampler >= 16 || type >= D3DSAMP_COUNT)
        return D3DERR_INVALIDCALL;
    samplerStates_[sampler][type] = value;
    return D3D_OK;
}

// Null unbinds the stage and skips the texture checks. A texture must be outside the scratch pool
// and in one of the two 32-bit formats IsDeviceFormat knows, so drawing never meets another kind
// here.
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

// Only the world, view and projection matrices are kept; any other transform, such as a texture
// matrix, is refused.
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

// An empty viewport is refused, and so is a depth range that is reversed or leaves 0 to 1; MinZ
// equal to MaxZ is allowed. In an 800 pixel wide render area, X 400 with Width 400 ends at 800 and
// passes, while Width 401 fails.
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

// Unlike the viewport, the rectangle is not compared with the render area.
D3DResult GLDevice::SetScissorRect(const D3DRect* rect)
{
    if (rect == nullptr)
        return D3DERR_INVALIDCALL;
    scissor_ = *rect;
    return D3D_OK;
}

// Independent of SetLight: switching a light off keeps its description in lights_ for when it is
// switched on again.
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
    // The range test relies on the light types being consecutive, with point first and directional
    // last.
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

// The declaration stays in declaration_ but is no longer used; the flag, not the pointer, says
// which layout counts.
D3DResult GLDevice::SetFVF(uint32_t fvf)
{
    fvf_ = fvf;
    useDeclaration_ = false;
    return D3D_OK;
}

// Null turns the flag off, so the last value given to SetFVF counts again.
D3DResult GLDevice::SetVertexDeclaration(D3DVertexDeclaration* declaration)
{
    Assign(declaration_, declaration);
    useDeclaration_ = declaration != nullptr;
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

// Counts in registers of four floats. Start 30 with 2 vectors ends at 32 and passes, copying 32
// bytes; start 31 with 2 would end at 33 and is refused.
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

} // namespace HV50
