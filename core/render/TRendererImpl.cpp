/*
 * Turns a block of wanted render states and arrays of vertices into Direct3D device calls. The
 * setters just write to m_pending; a draw calls PrepareDraw, whose ApplyState compares that block
 * with m_applied and sends the differences. Most of these calls also pass through tables of the
 * last values sent, which filter out repeats. PrepareDraw then chooses between fixed-function
 * drawing and the toon shaders, and FinishDraw takes back the wireframe state. Without a device,
 * or while it is marked as lost, draws are dropped silently.
 */
#include "core/render/TRendererImpl.h"

#include "compat/D3DCubeTexture.h"
#include "compat/D3DDevice.h"
#include "compat/D3DShader.h"
#include "compat/D3DVertexDeclaration.h"
#include "compat/DeviceFramework.h"
#include "core/base/Log.h"
#include "core/base/TColor32.h"
#include "core/base/TMat4.h"
#include "core/base/TStringFormatter.h"
#include "core/base/ReportDxError.h"
#include "core/render/TBlendMode.h"
#include "core/render/TNullTexture.h"
#include "core/render/TTexture.h"
#include "core/render/TVertexArray.h"

#include <algorithm>
#include <cstring>

namespace HV50
{

namespace
{

constexpr const char* SourceName = "rendererimpl";
// The cached setters ignore stages and types beyond these sizes, so a state outside the tables
// does not reach the device through them.
constexpr std::uint32_t TableStages = 4;
constexpr std::uint32_t TableTypes = 64;
// A value no real state uses: the table entry of a state whose device value is unknown.
constexpr std::uint8_t UnknownStateByte = 0xCD;

// The last value sent to the device for each state.
std::uint32_t renderStates[D3DRS_COUNT];
std::uint32_t textureStageStates[TableStages][TableTypes];
std::uint32_t samplerStates[TableStages][TableTypes];

TRendererImpl* instance = nullptr;

// Fetched anew for each use and possibly null, so callers test it first.
D3DDevice* Device()
{
    return DeviceFramework::Instance().GetDevice();
}

// Reports a failure and carries on; the caller does not learn of it. Code that must react to a
// failure tests the result itself.
void Check(D3DResult result, int line)
{
    if (D3DFailed(result))
        ReportDxError(result, SourceName, line);
}

// Decides three things that have to agree: the stride, the vertex layout set by SetFvf, and
// whether lighting is on.
bool IsColourFormat(std::int32_t format)
{
    return format == TVertexArray::ColorUv3d || format == TVertexArray::ColorUv2d ||
           format == TVertexArray::RhwColorUv;
}

// Formats without a colour are drawn with position, normal and uv.
std::uint32_t StrideOf(std::int32_t format)
{
    // Falls back to the same layout as SetFvf and the toon declaration. If they differed, the
    // device would step through the vertices at the wrong distance.
    return static_cast<std::uint32_t>(IsColourFormat(format)
                                          ? TVertexArray::StrideOf(format)
                                          : TVertexArray::StrideOf(TVertexArray::NormalUv));
}

std::uint32_t AddressOf(std::int32_t mode)
{
    // Every mode other than 1 and 2 clamps, an unset one included.
    return mode == 1 ? D3DTADDRESS_WRAP : mode == 2 ? D3DTADDRESS_MIRROR : D3DTADDRESS_CLAMP;
}

// The primitives that n vertices (or indices) make; negative when too few for one.
std::int64_t PrimitiveCount(std::uint32_t primitiveType, std::int64_t n)
{
    // Seven elements make 3 separate lines, 6 strip lines, 2 separate triangles or 5 strip or fan
    // triangles; leftovers are dropped by the integer division. One element in a fan gives -1,
    // which PrepareDraw raises to 0.
    switch (primitiveType)
    {
    case D3DPT_LINELIST:
        return n / 2;
    case D3DPT_LINESTRIP:
        return n - 1;
    case D3DPT_TRIANGLELIST:
        return n / 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return n - 2;
    default:
        return n;
    }
}

D3DColorValue ToD3D(const TColor& colour)
{
    return {colour.r, colour.g, colour.b, colour.a};
}

D3DLight ToD3DLight(const TLight& light)
{
    D3DLight out{};
    // A type that is neither point nor spot becomes directional.
    out.Type = light.type == TLight::Point  ? D3DLIGHT_POINT
               : light.type == TLight::Spot ? D3DLIGHT_SPOT
                                            : D3DLIGHT_DIRECTIONAL;
    out.Diffuse = ToD3D(light.diffuse);
    out.Specular = ToD3D(light.specular);
    out.Ambient = ToD3D(light.ambient);
    out.Position = {light.position.x, light.position.y, light.position.z};
    out.Direction = {light.direction.x, light.direction.y, light.direction.z};
    out.Range = light.range;
    out.Falloff = 1.0f;
    out.Attenuation0 = light.attenuation0;
    out.Attenuation1 = light.attenuation1;
    out.Attenuation2 = light.attenuation2;
    out.Theta = light.theta;
    out.Phi = light.phi;
    return out;
}

D3DMaterial ToD3DMaterial(const TMaterial& material)
{
    // The values are matched by position, so their order has to follow the fields of D3DMaterial:
    // diffuse, ambient, specular, emissive, power.
    return {ToD3D(material.diffuse), ToD3D(material.ambient), ToD3D(material.specular),
            ToD3D(material.emissive), material.power};
}

// The device texture showing a texture's pixels: a proxy's source storage, else its own.
D3DBaseTexture* StorageOf(const std::shared_ptr<TTexture>& texture)
{
    if (texture == nullptr)
        return nullptr;
    const std::shared_ptr<TTexture> source = texture->GetSource();
    return source != nullptr ? source->GetD3DTexture() : texture->GetD3DTexture();
}

TMat4 ToMat4(const D3DMatrix& matrix)
{
    TMat4 out;
    // Copies the raw elements, so both types must keep their 4x4 floats in the same row order.
    std::memcpy(out.m, matrix.m, sizeof(out.m));
    return out;
}

// Toon shading: the surface colour is looked up in a ramp texture by how far the normal turns
// towards the first light. Constants: c0-c3 the transposed world-view-projection, c4-c6 the
// inverse world's rows (normals go through its transpose), c7 and c8 the light direction.
const char* const ToonVertexShader = R"(
void main()
{
    vec4 p = gl_Vertex;
    gl_Position = vec4(dot(p, vsConstants[0]), dot(p, vsConstants[1]), dot(p, vsConstants[2]),
                       dot(p, vsConstants[3]));
    vec3 n = gl_Normal;
    gl_TexCoord[0] = vec4(normalize(vec3(dot(n, vsConstants[4].xyz), dot(n, vsConstants[5].xyz),
                                         dot(n, vsConstants[6].xyz))), 0.0);
    gl_TexCoord[1] = vsConstants[7];
    gl_TexCoord[2] = vsConstants[8];
    gl_TexCoord[3] = gl_MultiTexCoord0;
}
)";
// c2 the material's diffuse colour, c3 the light's. The interpolated normal is renormalised per
// pixel (arithmetically here, where the fixed-function device needed the cube map).
const char* const ToonPixelShader = R"(
uniform sampler2D sampler2;
uniform sampler2D sampler3;
void main()
{
    vec3 n = normalize(gl_TexCoord[0].xyz);
    float u = clamp(dot(gl_TexCoord[1].xyz, n), 0.0, 1.0);
    float v = clamp(dot(gl_TexCoord[2].xyz, n), 0.0, 1.0);
    vec3 ramp = texture2D(sampler2, vec2(u, v)).rgb;
    vec3 base = texture2D(sampler3, gl_TexCoord[3].xy).rgb;
    gl_FragColor = vec4(psConstants[3].rgb * psConstants[2].rgb * base * ramp, 1.0);
}
)";

} // namespace

// The tables start out unknown, so the first value of each cached state goes to the device.
TRendererImpl::TRendererImpl()
{
    ForgetDeviceStates();
    instance = this;
}

TRendererImpl::~TRendererImpl()
{
    if (m_normalisationCubeMap != nullptr)
        m_normalisationCubeMap->Release();
    // Shutting the device down delivers the lost and destroyed events to this back end.
    m_normalisationCubeMap = nullptr;
    // The back end's own device objects go before the device. The instance pointer is cleared
    // last, so code that runs during the shutdown can still reach this object through GetInstance.
    ReleaseResourceQuery();
    DeviceFramework::Instance().Shutdown();
    instance = nullptr;
}

// Null before the back end is built and after it is destroyed.
TRendererImpl* TRendererImpl::GetInstance()
{
    return instance;
}

// Fills each byte, so a 32-bit entry reads 0xCDCDCDCD and differs from the next value set, which
// is then sent. The m_applied block is a separate record and is not touched here.
void TRendererImpl::ForgetDeviceStates()
{
    std::memset(renderStates, UnknownStateByte, sizeof(renderStates));
    std::memset(textureStageStates, UnknownStateByte, sizeof(textureStageStates));
    std::memset(samplerStates, UnknownStateByte, sizeof(samplerStates));
}

// Sends a state if it differs from the last one sent. The table is updated before the call, so a
// value the device refuses is not tried again until another one has been set. A state handled here
// must not also be sent with device->SetRenderState, or the table would go stale; cull mode,
// depth, ambient and fill mode take that direct way throughout.
void TRendererImpl::SetRenderStateCached(D3DDevice* device, std::uint32_t state, std::uint32_t value)
{
    if (state >= D3DRS_COUNT || renderStates[state] == value)
        return;
    renderStates[state] = value;
    Check(device->SetRenderState(state, value), __LINE__);
}

void TRendererImpl::SetTextureStageStateCached(D3DDevice* device, std::uint32_t stage, std::uint32_t type,
                                               std::uint32_t value)
{
    if (stage >= TableStages || type >= TableTypes || textureStageStates[stage][type] == value)
        return;
    textureStageStates[stage][type] = value;
    Check(device->SetTextureStageState(stage, type, value), __LINE__);
}

// ApplyState and the toon set-up both write the filters of sampler 0. Since both go through this
// table, neither has to know what the other left behind.
void TRendererImpl::SetSamplerStateCached(D3DDevice* device, std::uint32_t sampler, std::uint32_t type,
                                          std::uint32_t value)
{
    if (sampler >= TableStages || type >= TableTypes || samplerStates[sampler][type] == value)
        return;
    samplerStates[sampler][type] = value;
    Check(device->SetSamplerState(sampler, type, value), __LINE__);
}

// This setter and those that follow, up to SetLight, merely record a wish. The device sees it at
// the next ApplyState, so of several values set between two draws the last one counts.
void TRendererImpl::SetShadeMode(std::int32_t mode)
{
    m_pending.shadeMode = mode;
}

void TRendererImpl::SetBlendMode(std::int32_t mode)
{
    m_pending.blendMode = mode;
}

void TRendererImpl::SetTextureFilter(std::int32_t filter)
{
    m_pending.textureFilter = filter;
}

void TRendererImpl::SetTextureAddressMode(std::int32_t u, std::int32_t v, std::int32_t stage)
{
    // The sampler-state table serves four samplers; the block's other stages stay unset.
    if (stage < 0 || stage >= static_cast<std::int32_t>(TableStages))
        return;
    m_pending.addressU[stage] = u;
    m_pending.addressV[stage] = v;
}

void TRendererImpl::SetCullMode(std::int32_t mode)
{
    m_pending.cullMode = mode;
}

void TRendererImpl::SetTexture(const std::shared_ptr<TTexture>& texture)
{
    m_pending.texture = texture;
}

// Needed for toon drawing alone: PrepareToonDraw binds it, and ApplyState does not look at it.
void TRendererImpl::SetRampTexture(const std::shared_ptr<TTexture>& texture)
{
    m_pending.rampTexture = texture;
}

void TRendererImpl::SetDepthWrite(bool on)
{
    m_pending.depthWrite = on ? 1 : 0;
}

void TRendererImpl::SetDepthTest(bool on)
{
    m_pending.depthTest = on ? 1 : 0;
}

void TRendererImpl::SetWriteAlpha(bool on)
{
    m_pending.writeAlpha = on ? 1 : 0;
}

void TRendererImpl::SetBlendSourceAlpha(bool on)
{
    m_pending.blendSourceAlpha = on ? 1 : 0;
}

void TRendererImpl::SetAlphaTestRef(std::int32_t reference)
{
    // Keeps the low 8 bits: 256 becomes 0, which turns the alpha test off, and -1 becomes 255.
    m_pending.alphaTestRef = reference & 0xFF;
}

void TRendererImpl::SetAmbientColor(float red, float green, float blue, float alpha)
{
    m_pending.ambientColour = TColor(red, green, blue, alpha);
}

void TRendererImpl::SetMaterial(const TMaterial& material)
{
    m_pending.material = material;
}

void TRendererImpl::SetLight(std::int32_t index, const TLight& light)
{
    if (index < 0)
        return;
    const auto slot = static_cast<std::size_t>(index);
    // Grows the list up to the index and fills gaps with default lights: index 2 on an empty list
    // makes three entries.
    if (m_pending.lights.size() <= slot)
        m_pending.lights.resize(slot + 1);
    m_pending.lights[slot] = light;
}

// Commits the pending block. The order matters: the alpha flags come before the blend mode, which
// reads them, and texture, shade mode and blend mode come before the texture stages, which depend
// on the applied blend mode. When the device is lost or absent, m_applied stays as it was and the
// differences remain to be sent later.
void TRendererImpl::ApplyState()
{
    D3DDevice* device = Device();
    if (m_deviceLost || device == nullptr)
        return;

    // Both alpha flags feed the blend-mode states, so a change of either re-sends the mode.
    if (m_pending.blendSourceAlpha != m_applied.blendSourceAlpha)
    {
        // Stored first, because SetBlendModeNow takes the flag from m_applied. The unset mode then
        // makes the comparison further down fail, which sends the blend states again.
        m_applied.blendSourceAlpha = m_pending.blendSourceAlpha;
        m_applied.blendMode = TDeviceStateCache::Unset;
    }
    if (!(m_pending.ambientColour == m_applied.ambientColour))
    {
        m_applied.ambientColour = m_pending.ambientColour;
        Check(device->SetRenderState(D3DRS_AMBIENT, TColor32(m_applied.ambientColour).argb), __LINE__);
    }
    if (m_pending.writeAlpha != m_applied.writeAlpha)
    {
        m_applied.writeAlpha = m_pending.writeAlpha;
        m_applied.blendMode = TDeviceStateCache::Unset;
    }

    // Collects whether texture, shade mode or blend mode changed; one pass over the texture stages
    // then serves all three.
    bool stagesChanged = ApplyTexture(device);
    if (m_pending.shadeMode != m_applied.shadeMode)
    {
        // Modes 1 and 2 are plain device states. Modes 3 (toon) and 4 (wireframe) are carried out
        // in PrepareDraw, so here they are just recorded.
        if (m_pending.shadeMode == 1 || m_pending.shadeMode == 2)
            SetRenderStateCached(device, D3DRS_SHADEMODE,
                                 m_pending.shadeMode == 1 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);
        m_applied.shadeMode = m_pending.shadeMode;
        stagesChanged = true;
    }
    if (m_pending.blendMode != m_applied.blendMode)
    {
        SetBlendModeNow(m_pending.blendMode);
        m_applied.blendMode = m_pending.blendMode;
        stagesChanged = true;
    }
    if (m_pending.alphaTestRef != m_applied.alphaTestRef)
    {
        // A reference of 0 would let every pixel pass, so the test is switched off instead. With
        // 128, a pixel of alpha 127 is dropped and one of 128 is kept.
        if (m_pending.alphaTestRef != 0)
        {
            SetRenderStateCached(device, D3DRS_ALPHATESTENABLE, 1);
            SetRenderStateCached(device, D3DRS_ALPHAREF, static_cast<std::uint32_t>(m_pending.alphaTestRef));
            SetRenderStateCached(device, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        }
        else
        {
            SetRenderStateCached(device, D3DRS_ALPHATESTENABLE, 0);
        }
        m_applied.alphaTestRef = m_pending.alphaTestRef;
    }
    if (m_pending.textureFilter != m_applied.textureFilter)
    {
        // Other filter values leave the sampler as it is but are still recorded, so they are not
        // looked at again at each draw.
        if (m_pending.textureFilter == 0 || m_pending.textureFilter == 1)
        {
            const std::uint32_t filter = m_pending.textureFilter == 0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
            SetSamplerStateCached(device, 0, D3DSAMP_MINFILTER, filter);
            SetSamplerStateCached(device, 0, D3DSAMP_MAGFILTER, filter);
            SetSamplerStateCached(device, 0, D3DSAMP_MIPFILTER, filter);
        }
        m_applied.textureFilter = m_pending.textureFilter;
    }
    if (m_pending.cullMode != m_applied.cullMode)
    {
        // Mode 2 drops clockwise triangles and mode 3 counter-clockwise ones; other values draw
        // both sides.
        const std::uint32_t cull = m_pending.cullMode == 2   ? D3DCULL_CW
                                   : m_pending.cullMode == 3 ? D3DCULL_CCW
                                                             : D3DCULL_NONE;
        Check(device->SetRenderState(D3DRS_CULLMODE, cull), __LINE__);
        m_applied.cullMode = m_pending.cullMode;
    }
    ApplyAddressModes(device);
    if (stagesChanged)
        ApplyTextureStages(device);
    ApplyDepth(device);
    // A light that cannot be enabled ends the commit. The material has not been recorded by then,
    // so it remains a difference for the next one.
    if (!ApplyLights(device))
        return;
    if (!m_pending.material.Equals(m_applied.material))
    {
        m_applied.material = m_pending.material;
        const D3DMaterial material = ToD3DMaterial(m_applied.material);
        Check(device->SetMaterial(&material), __LINE__);
    }
}

// Binds the pending texture to stage 0 and answers whether the texture object changed, which can
// be true without a new binding. Objects are compared, not their pixels.
bool TRendererImpl::ApplyTexture(D3DDevice* device)
{
    const std::shared_ptr<TTexture>& texture = m_pending.texture;
    if (texture == m_applied.texture)
        return false;
    if (texture == nullptr)
    {
        // The null texture is never pending, so this repeats at every commit while no texture
        // is: cheap, and stage 0 surely holds nothing.
        m_applied.texture = GetNullTexture();
        m_applied.boundSource = m_applied.texture;
        Check(device->SetTexture(0, nullptr), __LINE__);
        return true;
    }
    m_applied.texture = texture;
    if (std::shared_ptr<TTexture> source = texture->GetSource())
    {
        // Proxies of one atlas page share its storage: only a new page is bound.
        if (source != m_applied.boundSource)
        {
            m_applied.boundSource = source;
            Check(device->SetTexture(0, source->GetD3DTexture()), __LINE__);
        }
        return true;
    }
    // Recorded as the bound storage too, so a proxy of this texture drawn next needs no new
    // binding.
    m_applied.boundSource = texture;
    Check(device->SetTexture(0, texture->GetD3DTexture()), __LINE__);
    return true;
}

void TRendererImpl::ApplyAddressModes(D3DDevice* device)
{
    // Settles the common case, no change in any stage, before the loop.
    const bool same = std::equal(std::begin(m_pending.addressU), std::end(m_pending.addressU),
                                 std::begin(m_applied.addressU)) &&
                      std::equal(std::begin(m_pending.addressV), std::end(m_pending.addressV),
                                 std::begin(m_applied.addressV));
    if (same)
        return;
    for (int stage = 0; stage < TDeviceStateCache::AddressStages; ++stage)
    {
        const auto sampler = static_cast<std::uint32_t>(stage);
        if (m_pending.addressU[stage] != m_applied.addressU[stage])
        {
            // The applied block keeps the mode, the sampler table the device value. Modes 0 and 5
            // both mean clamp, so a change between them is recorded here and stopped by the table.
            SetSamplerStateCached(device, sampler, D3DSAMP_ADDRESSU, AddressOf(m_pending.addressU[stage]));
            m_applied.addressU[stage] = m_pending.addressU[stage];
        }
        if (m_pending.addressV[stage] != m_applied.addressV[stage])
        {
            SetSamplerStateCached(device, sampler, D3DSAMP_ADDRESSV, AddressOf(m_pending.addressV[stage]));
            m_applied.addressV[stage] = m_pending.addressV[stage];
        }
    }
}

// Sets how stage 0 joins texture and vertex colour. The colour is the product of both, since the
// current value at stage 0 is the diffuse colour; the alpha depends on the blend mode. It may run
// often, because the tables hold back what has not changed.
void TRendererImpl::ApplyTextureStages(D3DDevice* device)
{
    SetRenderStateCached(device, D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    SetTextureStageStateCached(device, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetTextureStageStateCached(device, 0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    SetTextureStageStateCached(device, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    switch (m_applied.blendMode)
    {
    case BlendOpaque:
    case BlendDarken:
        // The texture factor is opaque white: the drawn alpha is 1.
        SetTextureStageStateCached(device, 0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
        SetTextureStageStateCached(device, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        break;
    // The texture's alpha is written as it is, without the vertex alpha.
    case BlendCopy:
        SetTextureStageStateCached(device, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        SetTextureStageStateCached(device, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        break;
    // Both alphas multiply: 0.5 in the texture and 0.5 in the vertex give 0.25.
    default:
        SetTextureStageStateCached(device, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        SetTextureStageStateCached(device, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        break;
    }
}

// The device writes no depth while Z is disabled. Writing without testing therefore enables Z and
// lets each pixel pass with the ALWAYS comparison; testing without writing enables Z and turns the
// write off. With neither, Z is disabled altogether.
void TRendererImpl::ApplyDepth(D3DDevice* device)
{
    if (m_pending.depthTest == m_applied.depthTest && m_pending.depthWrite == m_applied.depthWrite)
        return;
    m_applied.depthTest = m_pending.depthTest;
    m_applied.depthWrite = m_pending.depthWrite;
    const bool test = m_applied.depthTest != 0;
    const bool write = m_applied.depthWrite != 0;
    Check(device->SetRenderState(D3DRS_ZENABLE, test || write ? 1 : 0), __LINE__);
    Check(device->SetRenderState(D3DRS_ZWRITEENABLE, write ? 1 : 0), __LINE__);
    Check(device->SetRenderState(D3DRS_ZFUNC, test ? D3DCMP_LESSEQUAL : D3DCMP_ALWAYS), __LINE__);
}

// Sends the lights that changed. False means that a light could not be enabled, and the remaining
// ones were not looked at.
bool TRendererImpl::ApplyLights(D3DDevice* device)
{
    if (m_applied.lights.size() < m_pending.lights.size())
    {
        TLight unknown;
        unknown.ambient.a = -1.0f; // differs from every light a caller sets
        // New slots get a value that matches no caller's light, so the loop below sends each of
        // them at least once, even one that equals a default light.
        m_applied.lights.resize(m_pending.lights.size(), unknown);
    }
    for (std::size_t i = 0; i < m_pending.lights.size(); ++i)
    {
        const TLight& light = m_pending.lights[i];
        if (light == m_applied.lights[i])
            continue;
        m_applied.lights[i] = light;
        const auto index = static_cast<std::uint32_t>(i);
        if (!light.enabled)
        {
            Check(device->LightEnable(index, false), __LINE__);
            continue;
        }
        const D3DResult enabled = device->LightEnable(index, true);
        if (D3DFailed(enabled))
        {
            ReportDxError(enabled, SourceName, __LINE__);
            return false;
        }
        const D3DLight d3dLight = ToD3DLight(light);
        const D3DResult set = device->SetLight(index, &d3dLight);
        if (D3DFailed(set))
        {
            ReportDxError(set, SourceName, __LINE__);
            // Its parameters were refused, so the light is turned off rather than left shining
            // with other values.
            Check(device->LightEnable(index, false), __LINE__);
        }
    }
    return true;
}

// Translates a blend mode into device factors. The alpha flags come from m_applied, so ApplyState
// has to store them before calling this.
bool TRendererImpl::SetBlendModeNow(std::int32_t mode)
{
    D3DDevice* device = Device();
    if (device == nullptr)
        return false;
    const bool sourceAlpha = m_applied.blendSourceAlpha != 0;
    const bool writeAlpha = m_applied.writeAlpha != 0;
    const auto set = [device](std::uint32_t state, std::uint32_t value)
    { SetRenderStateCached(device, state, value); };
    // Factors for the alpha channel alone, which count while separate alpha blending is on. With
    // source alpha the drawn alpha replaces the stored one; without it the stored alpha stays.
    const auto setAlphaFactors = [&]
    {
        set(D3DRS_SRCBLENDALPHA, sourceAlpha ? D3DBLEND_ONE : D3DBLEND_ZERO);
        set(D3DRS_DESTBLENDALPHA, sourceAlpha ? D3DBLEND_ZERO : D3DBLEND_ONE);
    };
    setAlphaFactors();
    if (!writeAlpha)
    {
        set(D3DRS_SEPARATEALPHABLENDENABLE, 1);
        setAlphaFactors();
        set(D3DRS_SRCBLEND, D3DBLEND_ZERO);
        set(D3DRS_DESTBLEND, D3DBLEND_ONE);
        set(D3DRS_ALPHABLENDENABLE, 1);
    }
    // With separate alpha blending off, the two factors apply to colour and alpha alike.
    const auto blend = [&](std::uint32_t source, std::uint32_t destination)
    {
        set(D3DRS_SEPARATEALPHABLENDENABLE, 0);
        set(D3DRS_SRCBLEND, source);
        set(D3DRS_DESTBLEND, destination);
        set(D3DRS_ALPHABLENDENABLE, 1);
    };
    switch (mode)
    {
    // The usual transparency: at source alpha 0.25 the result is a quarter of the new colour and
    // three quarters of the old.
    case BlendAlpha:
        blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        break;
    case BlendOpaque:
        set(D3DRS_SEPARATEALPHABLENDENABLE, 0);
        set(D3DRS_ALPHABLENDENABLE, 0);
        break;
    // Adds light: a source of 0.5 at alpha 0.5 on a target of 0.5 gives 0.75, and sums above 1
    // saturate.
    case BlendAdditive:
        blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
        break;
    // Scales the target by one minus the source: a source of 0.25 on 0.8 leaves 0.6. A black
    // source changes nothing.
    case BlendDarken:
        blend(D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR);
        break;
    // Scales the target by the source: 0.25 on 0.8 leaves 0.2. A white source changes nothing.
    case BlendMultiply:
        blend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
        break;
    // The colour replaces the target outright. Separate alpha blending is on so that the alpha can
    // follow the source alpha flag independently.
    case BlendCopy:
        set(D3DRS_SEPARATEALPHABLENDENABLE, 1);
        set(D3DRS_ALPHABLENDENABLE, 1);
        setAlphaFactors();
        set(D3DRS_SRCBLEND, D3DBLEND_ONE);
        set(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        break;
    case BlendAccumulateAlpha:
        // On these cards the mode falls back to plain addition of colour and alpha, without
        // separate alpha factors.
        if (HasBlendQuirk())
        {
            blend(D3DBLEND_ONE, D3DBLEND_ONE);
            break;
        }
        set(D3DRS_SEPARATEALPHABLENDENABLE, 1);
        set(D3DRS_SRCBLENDALPHA, sourceAlpha ? D3DBLEND_ONE : D3DBLEND_ZERO);
        set(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
        set(D3DRS_ALPHABLENDENABLE, 1);
        set(D3DRS_SRCBLEND, writeAlpha ? D3DBLEND_SRCALPHA : D3DBLEND_ZERO);
        set(D3DRS_DESTBLEND, writeAlpha ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
        break;
    // The mode is logged but ApplyState still records it as applied, so the message does not come
    // back at each draw.
    default:
        Log(TStringFormatter::Format("Unknown blendMode %x", mode));
        break;
    }
    return true;
}

// Answers true even without a device: TRenderer can then enter 2D mode, and the draws themselves
// are dropped. Begin3dStates does the same.
bool TRendererImpl::Begin2dStates()
{
    if (D3DDevice* device = Device())
    {
        SetRenderStateCached(device, D3DRS_SPECULARENABLE, 0);
        SetRenderStateCached(device, D3DRS_CLIPPING, 0);
    }
    return true;
}

bool TRendererImpl::Begin3dStates()
{
    if (D3DDevice* device = Device())
    {
        SetRenderStateCached(device, D3DRS_SPECULARENABLE, 1);
        SetRenderStateCached(device, D3DRS_CLIPPING, 1);
    }
    return true;
}

// Sets up fixed-function drawing. The shaders are unbound first, since an earlier toon draw leaves
// its own in place. The vertex sizes that result are 12 + 4 + 8 = 24 bytes with a colour, 28 for
// the pre-transformed format with its extra w, and 32 with a normal.
void TRendererImpl::SetFvf(D3DDevice* device, std::int32_t format)
{
    Check(device->SetPixelShader(nullptr), __LINE__);
    Check(device->SetVertexShader(nullptr), __LINE__);
    const std::uint32_t fvf = format == TVertexArray::RhwColorUv
                                  ? D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
                              : IsColourFormat(format) ? D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1
                                                       : D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    device->SetFVF(fvf);
}

// Replaces the fixed-function set-up for one draw in shade mode 3: shaders, their constants, the
// vertex layout, then samplers and textures. It has to run after ApplyState, whose filter and
// texture at stage 0 it overrides. The next draw through SetFvf removes the shaders and the
// layout.
void TRendererImpl::PrepareToonDraw(D3DDevice* device)
{
    D3DPixelShader* pixelShader = nullptr;
    D3DVertexShader* vertexShader = nullptr;
    Check(device->CreatePixelShader(ToonPixelShader, &pixelShader), __LINE__);
    Check(device->CreateVertexShader(ToonVertexShader, &vertexShader), __LINE__);
    // The device keeps the bound shaders.
    Check(device->SetPixelShader(pixelShader), __LINE__);
    Check(device->SetVertexShader(vertexShader), __LINE__);
    if (pixelShader != nullptr)
        pixelShader->Release();
    if (vertexShader != nullptr)
        vertexShader->Release();
    const std::uint32_t filter = m_pending.textureFilter == 1 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    SetSamplerStateCached(device, 0, D3DSAMP_MAGFILTER, filter);
    SetSamplerStateCached(device, 0, D3DSAMP_MINFILTER, filter);
    SetSamplerStateCached(device, 0, D3DSAMP_MIPFILTER, filter);

    D3DMatrix world{};
    D3DMatrix view{};
    D3DMatrix projection{};
    // The pending block holds no transforms, so they are read back from the device.
    Check(device->GetTransform(D3DTS_WORLD, &world), __LINE__);
    Check(device->GetTransform(D3DTS_VIEW, &view), __LINE__);
    Check(device->GetTransform(D3DTS_PROJECTION, &projection), __LINE__);
    TMat4 worldViewProjection;
    // Vertices are row vectors, so the world matrix comes first and the projection last. The
    // second call uses its result as an input too, which MultiplyMat4 has to allow.
    MultiplyMat4(worldViewProjection, ToMat4(world), ToMat4(view));
    MultiplyMat4(worldViewProjection, worldViewProjection, ToMat4(projection));
    TMat4 inverseWorld;
    ToMat4(world).Invert(inverseWorld);

    float vertexConstants[9][4] = {};
    TMat4 transposed;
    // After transposing, each constant holds one column of the matrix, so the shader's dot product
    // of the position with constant i gives component i.
    worldViewProjection.Transpose(transposed);
    std::memcpy(vertexConstants[0], transposed.m, sizeof(transposed.m));
    // The dot products with these rows multiply the normal by the inverse transpose, which keeps
    // it upright on a scaled surface: a world that doubles x has the inverse row (0.5, 0, 0), so
    // the normal's x is halved.
    for (int row = 0; row < 3; ++row)
        std::memcpy(vertexConstants[4 + row], inverseWorld.m[row], sizeof(inverseWorld.m[row]));
    // Up to three lights are read; only the first one shades. Without lights the surface is black.
    float directions[3][4] = {};
    float colours[3][4] = {};
    const std::size_t lightCount = std::min<std::size_t>(3, m_pending.lights.size());
    for (std::size_t i = 0; i < lightCount; ++i)
    {
        const TLight& light = m_pending.lights[i];
        // Turned around to point from the surface to the light. A light shining straight down, (0,
        // -1, 0), becomes (0, 1, 0), and an upward normal gets the full value 1.
        const float direction[4] = {-light.direction.x, -light.direction.y, -light.direction.z, 1.0f};
        const float colour[4] = {light.diffuse.r, light.diffuse.g, light.diffuse.b, light.diffuse.a};
        std::memcpy(directions[i], direction, sizeof(direction));
        std::memcpy(colours[i], colour, sizeof(colour));
    }
    // Both constants carry the same direction, so the pixel shader's u and v are equal and the
    // ramp is read along its diagonal: a dot product of 0.5 looks up (0.5, 0.5).
    std::memcpy(vertexConstants[7], directions[0], sizeof(directions[0]));
    std::memcpy(vertexConstants[8], directions[0], sizeof(directions[0]));
    Check(device->SetVertexShaderConstantF(0, &vertexConstants[0][0], 9), __LINE__);
    const TColor& diffuse = m_pending.material.diffuse;
    // Loaded from constant 2 on, to match psConstants[2] and psConstants[3] in the shader, which
    // reads just their rgb parts.
    const float pixelConstants[2][4] = {{diffuse.r, diffuse.g, diffuse.b, 0.4f},
                                        {colours[0][0], colours[0][1], colours[0][2], colours[0][3]}};
    Check(device->SetPixelShaderConstantF(2, &pixelConstants[0][0], 2), __LINE__);

    // Position at byte 0, normal at 12 and uv at 24 make a vertex of 32 bytes, the same layout
    // that SetFvf describes for formats without a colour.
    const D3DVertexElement elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END};
    D3DVertexDeclaration* declaration = nullptr;
    Check(device->CreateVertexDeclaration(elements, &declaration), __LINE__);
    Check(device->SetVertexDeclaration(declaration), __LINE__);
    // Gives up the reference from the creation; the device holds its own to the declaration while
    // it is set.
    if (declaration != nullptr)
        declaration->Release();

    SetTextureStageStateCached(device, 3, D3DTSS_COLORARG1, D3DTA_CURRENT);
    SetTextureStageStateCached(device, 3, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetTextureStageStateCached(device, 3, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    SetTextureStageStateCached(device, 3, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetTextureStageStateCached(device, 3, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // The surface texture sits at sampler 3 here, where it repeats and is filtered linearly
    // whatever the pending modes say.
    SetSamplerStateCached(device, 3, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    SetSamplerStateCached(device, 3, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    SetSamplerStateCached(device, 3, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    SetSamplerStateCached(device, 3, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    SetSamplerStateCached(device, 3, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);

    // The stage numbers follow the shader's sampler names: 3 is the surface, 2 the ramp. StorageOf
    // is needed because either may be a proxy.
    Check(device->SetTexture(3, StorageOf(m_pending.texture)), __LINE__);
    Check(device->SetTexture(2, StorageOf(m_pending.rampTexture)), __LINE__);
    Check(device->SetTexture(0, m_normalisationCubeMap), __LINE__);
    // Stage 0 no longer holds the object's texture: the next commit binds it again.
    m_applied.texture = GetNullTexture();
    m_applied.boundSource = m_applied.texture;
}

// Brings the device into the state for one draw and returns the number of primitives. The caller
// has to follow with FinishDraw, even when the number is 0, because the wireframe fill mode may
// already be on.
std::uint32_t TRendererImpl::PrepareDraw(D3DDevice* device, std::int32_t format, std::uint32_t primitiveType,
                                         std::int32_t elementCount)
{
    // Comes first: the shade mode tested below is the applied one, and the toon set-up changes
    // stage 0 after it has been committed.
    ApplyState();
    if (IsColourFormat(format))
    {
        // Vertices with a colour bring their own shading. Toon and wireframe therefore take effect
        // just for formats with a normal.
        SetRenderStateCached(device, D3DRS_LIGHTING, 0);
        SetFvf(device, format);
    }
    else
    {
        SetRenderStateCached(device, D3DRS_LIGHTING, 1);
        if (m_applied.shadeMode == 3)
        {
            PrepareToonDraw(device);
        }
        else
        {
            if (m_applied.shadeMode == 4)
                Check(device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME), __LINE__);
            SetFvf(device, format);
        }
    }
    // Too few elements for one primitive draw nothing (rather than a count that wraps around).
    return static_cast<std::uint32_t>(std::max<std::int64_t>(0, PrimitiveCount(primitiveType, elementCount)));
}

// Puts solid filling back, so that wireframe does not leak into later draws in other shade modes.
void TRendererImpl::FinishDraw(D3DDevice* device)
{
    if (m_applied.shadeMode != 4)
        return;
    Check(device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID), __LINE__);
    Check(device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, 0), __LINE__);
}

// Draws straight from the caller's memory; no vertex buffer is involved. The vertex count decides
// how many primitives there are.
void TRendererImpl::Draw(std::uint32_t primitiveType, const TVertexArray& vertices)
{
    D3DDevice* device = Device();
    if (m_deviceLost || device == nullptr)
        return;
    const std::int32_t format = vertices.GetFormat();
    const std::uint32_t primitives = PrepareDraw(device, format, primitiveType, vertices.GetCount());
    if (primitives != 0)
    {
        const D3DResult result =
            device->DrawPrimitiveUP(primitiveType, primitives, vertices.GetData(), StrideOf(format));
        // Running out of video memory is logged by name and costs just this draw; other failures
        // go through the general report.
        if (result == D3DERR_OUTOFVIDEOMEMORY)
            Log("DrawVertices out of video memory");
        else
            Check(result, __LINE__);
    }
    FinishDraw(device);
}

void TRendererImpl::DrawIndexed(std::uint32_t primitiveType, const TVertexArray& vertices,
                                const std::uint16_t* indices, std::uint32_t indexCount)
{
    D3DDevice* device = Device();
    if (m_deviceLost || device == nullptr)
        return;
    const std::int32_t format = vertices.GetFormat();
    // Here the indices are counted, not the vertices: 6 indices over 4 vertices make 2 triangles.
    // The clamp keeps a huge count from turning negative in the signed parameter.
    const std::uint32_t primitives =
        PrepareDraw(device, format, primitiveType,
                    static_cast<std::int32_t>(std::min<std::uint32_t>(indexCount, 0x7FFFFFFF)));
    if (primitives != 0)
        Check(device->DrawIndexedPrimitiveUP(primitiveType, 0,
                                             static_cast<std::uint32_t>(vertices.GetCount()), primitives,
                                             indices, D3DFMT_INDEX16, vertices.GetData(), StrideOf(format)),
              __LINE__);
    FinishDraw(device);
}

bool TRendererImpl::BeginDraw()
{
    D3DDevice* device = Device();
    if (device == nullptr || m_deviceLost)
        return false;
    const D3DResult result = device->BeginScene();
    if (result == D3DERR_DEVICELOST)
    {
        Log("TRenderer::BeginDraw: D3DERR_DEVICELOST on BeginScene");
        // From here on BeginDraw, the draws and ApplyState do nothing as long as the flag is set.
        m_deviceLost = true;
        return false;
    }
    if (D3DFailed(result))
    {
        ReportDxError(result, SourceName, __LINE__);
        return false;
    }
    return true;
}

// Does not look at the lost flag, so a scene that was begun is still ended if the device is lost
// in between.
void TRendererImpl::EndDraw()
{
    if (D3DDevice* device = Device())
        Check(device->EndScene(), __LINE__);
}

// Asks the device at each call and answers false without one, as NeedsPow2Textures does.
bool TRendererImpl::NeedsSquareTextures() const
{
    D3DDevice* device = Device();
    D3DCaps caps{};
    return device != nullptr && D3DSucceeded(device->GetDeviceCaps(&caps)) &&
           (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0;
}

bool TRendererImpl::NeedsPow2Textures() const
{
    D3DDevice* device = Device();
    D3DCaps caps{};
    return device != nullptr && D3DSucceeded(device->GetDeviceCaps(&caps)) &&
           (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
}

// Returns 0 when there is no device or its capabilities cannot be read, so a caller must not take
// 0 for a real limit.
std::uint32_t TRendererImpl::GetMaxPrimitiveCount() const
{
    D3DDevice* device = Device();
    D3DCaps caps{};
    if (device == nullptr || D3DFailed(device->GetDeviceCaps(&caps)))
        return 0;
    return caps.MaxPrimitiveCount;
}

// Keeps a running total; a negative amount takes bytes off. The sum is made in 64 bits, so it
// cannot overflow before the clamp: 100 with -300 gives 0, and a sum above INT32_MAX stays at that
// limit.
std::int32_t TRendererImpl::AddTextureBytes(std::int32_t amount)
{
    const std::int64_t total = static_cast<std::int64_t>(m_textureBytes) + amount;
    m_textureBytes = static_cast<std::int32_t>(std::clamp<std::int64_t>(total, 0, INT32_MAX));
    return m_textureBytes;
}

// Looks for the name anywhere in the adapter's description and remembers the answer in the given
// cache. A failed query is not remembered, so a probe made before the device exists is repeated
// later.
bool TRendererImpl::ProbeCard(std::int32_t& cache, const char* name)
{
    if (cache != NotProbed)
        return cache == CardPresent;
    D3DDevice* device = Device();
    D3DAdapterIdentifier identifier{};
    if (device == nullptr || D3DFailed(device->GetAdapterIdentifier(&identifier)))
        return false;
    // The search below needs a terminated string, so the last byte is forced to zero.
    identifier.Description[sizeof(identifier.Description) - 1] = '\0';
    cache = std::strstr(identifier.Description, name) != nullptr ? CardPresent : CardAbsent;
    return cache == CardPresent;
}

bool TRendererImpl::IsMirage3()
{
    return ProbeCard(m_quirkMirage3, "Mirage 3");
}

bool TRendererImpl::IsRadeon9600XT()
{
    return ProbeCard(m_quirkRadeon9600XT, "Radeon 9600 XT");
}

// Asked while a blend mode is being set; the cached answers keep it from querying the adapter
// again.
bool TRendererImpl::HasBlendQuirk()
{
    return IsMirage3() || IsRadeon9600XT();
}

} // namespace HV50
