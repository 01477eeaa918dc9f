/*
 * Turns Direct3D-style draw calls on vertices in the caller's memory into OpenGL draws. Both entry
 * points end in Draw, which checks its arguments, works out where the vertex components lie, sets
 * up OpenGL from the states held in the device, and then issues one call. A vertex and a pixel
 * shader used with a vertex declaration go through a GLSL program; other draws use fixed-function
 * transforms, the combiner of the first texture stage and OpenGL's lights. OpenGL state outlives a
 * draw, so the Apply helpers also switch off what the current draw does not use. Transforms,
 * culling and the shader path all take the row direction from ClipRowSign and must agree on it.
 */
#include "compat/GLDevice.h"

// Drawing: the set states applied to OpenGL's fixed function or to a shader program, vertices
// laid out from the caller's memory, and the draw calls.

#include "compat/D3DShader.h"
#include "compat/D3DSurface.h"
#include "compat/D3DTexture.h"
#include "compat/D3DVertexDeclaration.h"
#include "compat/GLDeviceSupport.h"
#include "compat/TexelCentres.h"

#include <algorithm>
#include <cstring>

namespace HV50
{

using namespace GLDeviceSupport;

namespace
{

// Row-vector product: applies a first, then b.
D3DMatrix Multiply(const D3DMatrix& a, const D3DMatrix& b)
{
    // The sums below add onto this matrix, so it has to start at zero.
    D3DMatrix result{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k)
                result.m[row][column] += a.m[row][k] * b.m[k][column];
    return result;
}

// GL_ONE serves D3DBLEND_ONE and also any value not listed, including a state that is still zero.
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

// Values not listed, zero among them, let the fragment pass, as D3DCMP_ALWAYS does.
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

// Only wrap and mirror repeat the picture; the remaining address modes hold the edge texel.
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

// Only the low four bits name the source; modifier bits above them do not take part in the choice.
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
    // The colour channel reads its sources' colour and the alpha channel their alpha. These calls
    // change the active texture unit, so the caller must have selected unit 0 first.
    glTexEnvi(GL_TEXTURE_ENV, operand0, operand);
    glTexEnvi(GL_TEXTURE_ENV, operand1, operand);
    // GL_REPLACE reads source 0 alone, so the chosen argument goes there whichever it was.
    // SELECTARG2 with texture and diffuse as arguments 1 and 2 puts GL_PRIMARY_COLOR in source 0;
    // what source 1 still holds does not matter.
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

} // namespace

// Where each vertex component sits in the caller's vertices; -1 = absent.
struct GLDevice::VertexLayout
{
    // Offsets are in bytes from the start of a vertex. A successful LayoutVertices sets the
    // position to zero or more; the other offsets may stay at -1.
    int32_t position = -1;
    // Set only for the XYZRHW vertex format; a vertex declaration leaves it false.
    bool pretransformed = false;
    int32_t normal = -1;
    int32_t colour = -1;
    int32_t texCoord = -1;
};

// Fills the layout from the declaration when one is in use, else from the FVF bits, and fails
// without a position. An FVF has no stored offsets, so they are added up in the order the
// components are packed: XYZRHW with diffuse and one texture coordinate set gives colour at 16 and
// texture coordinates at 20; XYZ with a normal and one set gives the normal at 12 and texture
// coordinates at 24.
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
    // These bits count the texture coordinate sets. One or more is enough, since only the first
    // set is read.
    if ((fvf_ & 0xF00) >= D3DFVF_TEX1)
        layout->texCoord = offset;
    return true;
}

// Points OpenGL at the caller's memory without copying it. The vertices are read when the draw
// call is issued, so the memory must stay valid until then, and no array buffer may be bound, or
// the pointers would be taken as offsets into it.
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
        // A D3DCOLOR lies in little-endian memory as blue, green, red, alpha; GL_BGRA reads that
        // order without converting the vertices.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, size, vertices + layout.colour);
    }
    else
    {
        glDisableClientState(GL_COLOR_ARRAY);
        // Vertices without a colour count as white. The colour is set again here because OpenGL
        // leaves the current colour undefined after a draw that used a colour array.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // The texture coordinate calls below act on the client's active unit, which is separate from
    // the one glActiveTexture selects.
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
        // The matrix below takes z from 0..1 to -1..1 and this range brings it back to 0..1, so
        // the vertex's own depth reaches the buffer whatever the viewport's MinZ and MaxZ are.
        glDepthRange(0.0, 1.0);
        // With a positive row sign and a height of 600, y = 0 becomes 1/600 - 1, which the
        // viewport places at 0.5, the centre of the first row. A negative sign puts the same
        // vertex in the centre of OpenGL's topmost row.
        const float rowScale = rowSign * 2.0f / height;
        const float rowShift = rowSign * (1.0f / height - 1.0f);
        const float pixels[16] = {2.0f / width,        0,        0,     0,   0, rowScale, 0, 0, 0, 0, 2.0f, 0,
                                  1.0f / width - 1.0f, rowShift, -1.0f, 1.0f};
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(pixels);
        glMatrixMode(GL_MODELVIEW);
        // Positions are already pixels, so the world and view transforms must not touch them.
        glLoadIdentity();
        return;
    }
    glViewport(static_cast<GLint>(viewport_.X),
               TargetRow(static_cast<int32_t>(viewport_.Y), static_cast<int32_t>(viewport_.Height)),
               static_cast<GLsizei>(viewport_.Width), static_cast<GLsizei>(viewport_.Height));
    glDepthRange(viewport_.MinZ, viewport_.MaxZ);
    const auto viewportWidth = static_cast<float>(viewport_.Width);
    const auto viewportHeight = static_cast<float>(viewport_.Height);
    // Laid out column by column. The shifts in the last column are multiplied by w, so they still
    // amount to half a pixel after the perspective division: in a viewport 640 wide, 1/640 of clip
    // space times 320 is 0.5 pixels. The third row makes z into 2z - w.
    const float clip[16] = {
        1, 0, 0, 0, 0, -rowSign, 0, 0, 0, 0, 2, 0, 1.0f / viewportWidth, rowSign / viewportHeight, -1, 1};
    // OpenGL multiplies on the right, so the clip matrix is loaded first and the projection
    // second: a vertex then passes through the projection before the clip adjustment.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(clip);
    // A row-vector matrix read column by column is the column-vector matrix OpenGL wants.
    glMultMatrixf(&projection_.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    // World and view stay out of the projection matrix because OpenGL lights vertices in the space
    // the modelview matrix leads to, which is also where ApplyLighting places the lights.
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
    // Cull modes name the winding to drop, while glFrontFace names the one to keep. For
    // D3DCULL_CCW and a positive row sign both comparisons are false, so GL_CCW is the front: it
    // is what a triangle seen clockwise with y down becomes in OpenGL's terms. A negative sign
    // makes it GL_CW.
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

    // MakeTargetDepth stands last so that it runs only for a draw that wants depth and has a depth
    // surface. If it fails, the draw goes on without a depth test.
    const bool depth = renderStates_[D3DRS_ZENABLE] != 0 && depthStencil_ != nullptr && MakeTargetDepth();
    // Disabling the test also stops depth writes, whatever mask is set below.
    depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunction(renderStates_[D3DRS_ZFUNC]));
    glDepthMask(renderStates_[D3DRS_ZWRITEENABLE] != 0 ? GL_TRUE : GL_FALSE);

    if (renderStates_[D3DRS_ALPHATESTENABLE] != 0)
    {
        // The reference is the low byte scaled to 0..1; 128 becomes about 0.502.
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
        // Unless separate alpha blending is on, alpha takes the same factors as colour.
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
        // OpenGL rejects a negative scissor size, so a rectangle with its edges reversed becomes
        // empty and nothing is drawn. Left 10, top 20, right 110, bottom 70 gives 100 by 50, with
        // TargetRow finding the first row for the target's row order.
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

// OpenGL keeps sampling state in the texture object: apply the stage's sampler states to it,
// skipping what the object already holds. Point sampling stands in for the filters where the
// caller has shown that it samples the same.
void GLDevice::ApplySamplerStates(uint32_t stage, D3DBaseTexture* texture, bool pointSampled)
{
    // glTexParameteri changes the texture bound to the active unit, so this must follow the unit
    // selection and PrepareTexture in BindTexture.
    const GLenum target = texture->GetType() == D3DRTYPE_CUBETEXTURE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const uint32_t* states = samplerStates_[stage];
    const bool linearMin = states[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    // A texture without a mip chain must not get a mipmap filter: OpenGL would treat it as
    // incomplete and not sample its picture.
    const uint32_t mip = texture->HasMipChain() ? states[D3DSAMP_MIPFILTER] : D3DTEXF_NONE;
    GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip >= D3DTEXF_LINEAR)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    // This also drops any mip filter chosen above. CanPointSample allows it only when no mip
    // levels are in use, so no level choice is lost.
    if (pointSampled)
        minFilter = GL_NEAREST;
    const bool linearMag = states[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR && !pointSampled;
    const SamplerCache wanted = {WrapMode(states[D3DSAMP_ADDRESSU]), WrapMode(states[D3DSAMP_ADDRESSV]),
                                 linearMag ? GL_LINEAR : GL_NEAREST, minFilter};
    // A name seen for the first time gets an entry of -1 values, which match no OpenGL setting, so
    // all four parameters are sent. The cache goes by texture and not by stage: one texture bound
    // to two stages has a single set of parameters, and the stage bound last decides them. An
    // entry must not outlive its texture, because OpenGL can hand out the name again.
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
    // The unit stays selected on return; ApplyTextureStage relies on that for its combiner calls.
    glActiveTexture(GL_TEXTURE0 + stage);
    if (texture == nullptr || !PrepareTexture(texture))
    {
        // The unit may still hold a texture of either type from an earlier draw, so both targets
        // are emptied.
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
    // Runs from the last stage down to 0, testing before it decrements so that the unsigned
    // counter does not wrap inside the loop. Unit 0 is left active.
    for (uint32_t stage = D3DMaxTextureStages; stage-- > 0;)
    {
        glActiveTexture(GL_TEXTURE0 + stage);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP);
    }
    D3DBaseTexture* texture = textures_[0];
    const uint32_t* states = stageStates_[0];
    // Leaving here keeps texturing off on the units just cleared. Cube textures are not shown by
    // the fixed function path; they are bound only for shaders.
    if (texture == nullptr || texture->GetType() != D3DRTYPE_TEXTURE ||
        states[D3DTSS_COLOROP] == D3DTOP_DISABLE)
        return;
    BindTexture(0, texture, pointSampled);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    SetCombiner(false, states[D3DTSS_COLOROP], states[D3DTSS_COLORARG1], states[D3DTSS_COLORARG2]);
    SetCombiner(true, states[D3DTSS_ALPHAOP], states[D3DTSS_ALPHAARG1], states[D3DTSS_ALPHAARG2]);
    // OpenGL reads four floats starting at r, so the members of D3DColorValue must stay in the
    // order r, g, b, a. The combiner uses this colour only where an argument is D3DTA_TFACTOR.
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
    // With specular off, a black material colour removes the highlights, so the lights can keep
    // their own specular colours.
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular ? &material_.Specular.r : &none.r);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, &material_.Emissive.r);
    // OpenGL accepts a shininess of 0 to 128 and ignores a call with a value outside that range,
    // which would leave an earlier material's shininess in place.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(material_.Power, 0.0f, 128.0f));
    if (hasDiffuse)
    {
        // The tracked property is named before tracking is enabled: enabling copies the current
        // colour at once, and OpenGL's default setting would overwrite the ambient colour too.
        glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    else
    {
        glDisable(GL_COLOR_MATERIAL);
    }

    glMatrixMode(GL_MODELVIEW);
    // OpenGL transforms light positions and directions by the modelview matrix in force when they
    // are set. The view is loaded for that time only; without the matching pop, the vertices would
    // be drawn without their world transform.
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
            // Direct3D gives the way the light travels, OpenGL wants the way towards it, and w = 0
            // marks it as infinitely far off. A light shining straight down, (0, -1, 0), becomes
            // (0, 1, 0, 0).
            const float towardsLight[4] = {-light.Direction.x, -light.Direction.y, -light.Direction.z, 0.0f};
            glLightfv(name, GL_POSITION, towardsLight);
            // A light slot keeps its earlier values, so cutoff and attenuation are reset in case
            // it last held a spot or point light.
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
            // Phi is the whole cone in radians, OpenGL's cutoff half of it in degrees: 1.0472
            // becomes about 30. Apart from the special value 180, which means no cone, OpenGL
            // takes only 0 to 90.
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
    // The program is looked up by the two source texts. On null, Draw returns an error and nothing
    // is drawn.
    const GLProgramCache::Program* program =
        programs_.GetProgram(vertexShader_->GetSource(), pixelShader_->GetSource());
    if (program == nullptr)
        return false;
    // glUniform calls write to the program in use, so this has to come before them.
    glUseProgram(program->name);
    // Uniform values belong to a program while the constants belong to the device, so both arrays
    // are sent in full for each draw; otherwise a change of shaders would bring back the values
    // that program last held.
    glUniform4fv(program->vsConstants, GLProgramCache::VertexConstantCount, &vertexConstants_[0][0]);
    glUniform4fv(program->psConstants, GLProgramCache::PixelConstantCount, &pixelConstants_[0][0]);
    // Carries the half-pixel shift and row sign that ApplyTransforms builds into its clip matrix.
    // The two must change together, or shader and fixed-function geometry would no longer line up.
    glUniform4f(program->clipAdjust, 1.0f / static_cast<float>(viewport_.Width),
                1.0f / static_cast<float>(viewport_.Height), ClipRowSign(), 0.0f);
    for (uint32_t stage = 0; stage < D3DMaxTextureStages; ++stage)
    {
        glUniform1i(program->samplers[stage], static_cast<GLint>(stage));
        // Shader draws keep the filters as set; the texel-centre check is made for the
        // fixed-function path only.
        BindTexture(stage, textures_[stage], false);
    }
    return true;
}

// Where positions land in the window: screen pixels for pretransformed vertices, else the
// world, view and projection transforms and the viewport. False when the transforms divide by
// w, which no affine map follows.
bool GLDevice::MapToWindow(bool pretransformed, WindowMap* map) const
{
    // Each row of the map holds the factors for x, y and z and then a constant. The constant 0.5
    // moves Direct3D's whole-number pixel centres to half-integers, so a vertex at pixel 0 lands
    // on 0.5.
    if (pretransformed)
    {
        *map = {{1, 0, 0, 0.5}, {0, 1, 0, 0.5}};
        return true;
    }
    const D3DMatrix m = Multiply(Multiply(world_, view_), projection_);
    // The last column must be exactly 0, 0, 0, 1, so that w stays 1. An ordinary perspective
    // projection copies z into w and is refused here, which keeps the set filters.
    if (m.m[0][3] != 0.0f || m.m[1][3] != 0.0f || m.m[2][3] != 0.0f || m.m[3][3] != 1.0f)
        return false;
    const double halfWidth = viewport_.Width / 2.0;
    const double halfHeight = viewport_.Height / 2.0;
    for (int i = 0; i < 3; ++i)
    {
        map->x[i] = m.m[i][0] * halfWidth;
        map->y[i] = -m.m[i][1] * halfHeight;
    }
    // With identity transforms and a 640 by 480 viewport at 0, 0, the position (-1, 1) gives x =
    // -320 + 320 + 0.5 and y = -240 + 240 + 0.5, the centre of the top left pixel.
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
    // MapToWindow comes last: the map is filled only once the cheaper tests have passed, and is
    // not read otherwise. If neither filter is linear there is nothing to replace, so the answer
    // is false as well.
    if (texture == nullptr || texture->GetType() != D3DRTYPE_TEXTURE || layout.texCoord < 0 ||
        stageStates_[0][D3DTSS_COLOROP] == D3DTOP_DISABLE ||
        (sampler[D3DSAMP_MAGFILTER] < D3DTEXF_LINEAR && sampler[D3DSAMP_MINFILTER] < D3DTEXF_LINEAR) ||
        (texture->HasMipChain() && sampler[D3DSAMP_MIPFILTER] != D3DTEXF_NONE) ||
        renderStates_[D3DRS_FILLMODE] != D3DFILL_SOLID || !MapToWindow(layout.pretransformed, &map))
        return false;
    // The casts rely on earlier checks: LayoutVertices succeeded, so the position offset is not
    // negative, the texture coordinate offset was tested above, and DrawIndexedPrimitiveUP lets
    // only 16-bit indices through.
    return SamplesTexelCentres(primitiveType, primitiveCount, static_cast<const uint16_t*>(indices),
                               static_cast<const uint8_t*>(vertices), stride,
                               static_cast<uint32_t>(layout.position), static_cast<uint32_t>(layout.texCoord),
                               map, texture->GetLevelWidth(0), texture->GetLevelHeight(0));
}

D3DResult GLDevice::Draw(uint32_t primitiveType, uint32_t primitiveCount, const void* indices,
                         const void* vertices, uint32_t stride)
{
    // The number of vertices, or of indices in an indexed draw. Zero for a nonzero primitive count
    // is refused as an invalid call.
    const uint32_t count = D3DVertexCountForPrimitives(primitiveType, primitiveCount);
    if (vertices == nullptr || stride == 0 || primitiveCount > MaxPrimitiveCount ||
        (count == 0 && primitiveCount != 0))
        return D3DERR_INVALIDCALL;
    // The vertex format is checked before the empty draw returns, so an unusable format is an
    // error even with no primitives.
    VertexLayout layout;
    if (!LayoutVertices(&layout))
        return D3DERR_INVALIDCALL;
    if (count == 0)
        return D3D_OK;
    DeleteReleasedObjects();
    if (TargetFlipsRows())
        windowPresented_ = false;
    // The row order is settled before the transforms and the culling, which both go by
    // ClipRowSign.
    ApplyRowOrder();

    // All three are needed; with one shader alone or an FVF, the draw falls back to the fixed
    // function.
    const bool shaders = vertexShader_ != nullptr && pixelShader_ != nullptr && useDeclaration_;
    if (shaders)
    {
        if (!ApplyShaders())
            return D3DERR_INVALIDCALL;
        // Needed here for the viewport and depth range, which apply to a shader's output as well.
        ApplyTransforms(false);
        glDisable(GL_LIGHTING);
    }
    else
    {
        glUseProgram(0);
        ApplyTransforms(layout.pretransformed);
        ApplyTextureStage(CanPointSample(layout, primitiveType, primitiveCount, indices, vertices, stride));
        // Pretransformed vertices are never lit, whatever the lighting state says.
        ApplyLighting(renderStates_[D3DRS_LIGHTING] != 0 && !layout.pretransformed, layout.colour >= 0);
    }
    ApplyRasterStates();
    BindVertexArrays(layout, static_cast<const uint8_t*>(vertices), stride);
    // The indices are read from the caller's memory during the call, so no element buffer may be
    // bound.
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

// The two unnamed parameters, the lowest index and the vertex count, are not used: OpenGL counts
// indices from the start of the vertices and reads just the ones named.
D3DResult GLDevice::DrawIndexedPrimitiveUP(uint32_t primitiveType, uint32_t, uint32_t,
                                           uint32_t primitiveCount, const void* indices,
                                           D3DFORMAT indexFormat, const void* vertices, uint32_t stride)
{
    // Null must be refused here, because Draw takes null indices to mean an unindexed draw. Other
    // index formats are refused because Draw and CanPointSample both read 16-bit values.
    if (indices == nullptr || indexFormat != D3DFMT_INDEX16)
        return D3DERR_INVALIDCALL;
    return Draw(primitiveType, primitiveCount, indices, vertices, stride);
}

} // namespace HV50
