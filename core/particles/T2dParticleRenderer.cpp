/*
 * Draws the live particles of a collection as textured quads whose corners are computed on the
 * CPU. Draw prepares the default 2D effect and hands over to DrawStill or DrawAnimated, which walk
 * the live particles, let FillQuad write four vertices each and flush through DrawBatch. The
 * vertex and index storage is shared between renderers, grown by EnsureBuffers before a pass and
 * emptied when the last renderer goes. The record layout declared in GetStreamDeclaration is read
 * back by fixed float index, so the two must change together.
 */
#include "core/particles/T2dParticleRenderer.h"

#include "core/anim/TAnimatedTexture.h"
#include "core/base/Log.h"
#include "core/base/Settings.h"
#include "core/base/TColor32.h"
#include "core/particles/TParticleCollection.h"
#include "core/render/T2dEffect.h"
#include "core/render/TRenderer.h"
#include "core/render/TVertexArray.h"

#include <vector>

namespace HV50
{
namespace
{

constexpr std::uint32_t kTriangleList = 4;

// Texture coordinates and position factors of a quad's corners; drawn as (0, 1, 2), (1, 3, 2).
struct TCorner
{
    float u, v, fx, fy;
};
constexpr TCorner kCorners[4] = {
    {0, 0, -0.5f, -0.5f}, {1, 0, 0.5f, -0.5f}, {0, 1, -0.5f, 0.5f}, {1, 1, 0.5f, 0.5f}};

// The buffers all 2D particle renderers share: vertices for one batch, with their texture
// coordinates set once, and the indices of a full batch.
struct TSharedBuffers
{
    std::vector<TVertexColorUv> vertices;
    std::vector<std::uint16_t> indices;
    // Renderers now alive; the destructor that brings this to zero empties both vectors.
    int renderers = 0;
};

TSharedBuffers& Shared()
{
    static TSharedBuffers buffers;
    return buffers;
}

// Room for a batch of min(capacity, kMaxBatchQuads) quads; grows to twice what is asked.
void EnsureBuffers(std::int32_t capacity)
{
    TSharedBuffers& shared = Shared();
    const std::size_t quads =
        static_cast<std::size_t>(std::min(capacity, T2dParticleRenderer::kMaxBatchQuads));
    // The buffers never shrink here, so a smaller request keeps the current size.
    if (shared.vertices.size() >= quads * 4)
        return;
    const std::size_t grown = std::min<std::size_t>(quads * 2, T2dParticleRenderer::kMaxBatchQuads);
    // Resets every vertex, so this may only run between batches. Texture coordinates are then
    // written for the whole buffer, because FillQuad doesn't touch them.
    shared.vertices.assign(grown * 4, TVertexColorUv{});
    for (std::size_t i = 0; i < shared.vertices.size(); ++i)
    {
        shared.vertices[i].u = kCorners[i % 4].u;
        shared.vertices[i].v = kCorners[i % 4].v;
    }
    shared.indices.resize(grown * 6);
    for (std::size_t q = 0; q < grown; ++q)
    {
        // Quad 2 starts at vertex 8 and gets indices 8, 9, 10, 9, 11, 10. Sixteen-bit indices
        // reach 65535, so a batch can't exceed 16384 quads.
        const auto base = static_cast<std::uint16_t>(4 * q);
        std::uint16_t* index = &shared.indices[q * 6];
        index[0] = base;
        index[1] = static_cast<std::uint16_t>(base + 1);
        index[2] = static_cast<std::uint16_t>(base + 2);
        index[3] = static_cast<std::uint16_t>(base + 1);
        index[4] = static_cast<std::uint16_t>(base + 3);
        index[5] = static_cast<std::uint16_t>(base + 2);
    }
}

void DrawBatch(std::int32_t quads)
{
    // DrawAnimated flushes before its first particle, so an empty batch is normal.
    if (quads == 0)
        return;
    TSharedBuffers& shared = Shared();
    const TVertexArray vertices = TVertexArray::CreateColorUv2d(shared.vertices.data(), quads * 4);
    TRenderer::GetInstance().DrawIndexedVertices(kTriangleList, vertices, shared.indices.data(),
                                                 static_cast<std::uint32_t>(quads * 6));
}

} // namespace

// Values that stay fixed during one Draw call: the position added to each particle and the factor
// on its alpha.
struct T2dParticleRenderer::TDrawPass
{
    float ox, oy, oz;
    float alphaScale;
};

T2dParticleRenderer::T2dParticleRenderer()
{
    // Six vertices a particle without indices was never a working layout: the indexed quads
    // are drawn either way.
    static bool reported = false;
    // Once the message is logged, the setting is no longer looked up.
    if (!reported && GetSettingBool("brokenindexedverts"))
    {
        reported = true;
        Log("brokenindexedverts is ignored: particles are drawn as indexed quads");
    }
    ++Shared().renderers;
}

T2dParticleRenderer::~T2dParticleRenderer()
{
    TSharedBuffers& shared = Shared();
    if (--shared.renderers == 0)
    {
        // A size of zero makes the next EnsureBuffers rebuild coordinates and indices.
        shared.vertices = {};
        shared.indices = {};
    }
}

TString T2dParticleRenderer::GetStreamDeclaration() const
{
    // In record floats: position 0 and 1, up 2 and 3, scale 4, colour 5 to 8, frame 9.
    return "pPosition = Allocate(2);\npUp = Allocate(2);\npScale = Allocate(1);\npColor = "
           "Allocate(4);\npFrame = "
           "Allocate(1);\n";
}

void T2dParticleRenderer::SetTexture(const std::shared_ptr<TTexture>& texture)
{
    // A null texture is stored too, but the size of the previous one stays in force.
    m_texture = texture;
    if (texture)
        m_textureSize =
            TVec2(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
}

void T2dParticleRenderer::SetOption(const TString& name, const float* values)
{
    if (name == "blendmode" && values != nullptr)
    {
        // Truncates toward zero, so 5.7 selects mode 5. NaN and values outside the int range fail
        // the comparison and give 0, as converting them would be undefined.
        const float mode = values[0];
        m_blendMode = (mode > -2147483648.0f && mode < 2147483648.0f) ? static_cast<std::int32_t>(mode) : 0;
    }
}

// Builds the quad around (cx, cy) plus the record's position, using up as one axis and its
// perpendicular as the other. With a 64 x 32 texture, scale 2 and up (0, -1), corner 0 lies at the
// centre plus (-64, -32). Up isn't normalised, so its length scales the quad as well.
void T2dParticleRenderer::FillQuad(TVertexColorUv* v, const float* record, float cx, float cy, float z,
                                   float alphaScale) const
{
    const float scale = record[4];
    const float sx = m_textureSize.x * scale;
    const float sy = m_textureSize.y * scale;
    cx += record[0];
    cy += record[1];
    const float ux = record[2];
    const float uy = record[3];
    TColor32 colour(TColor(record[5], record[6], record[7], record[8]));
    // The product is truncated: alpha 101 at a factor of 0.5 becomes 50.
    colour.SetAlpha(static_cast<int>(static_cast<float>(colour.GetAlpha()) * alphaScale));
    for (int i = 0; i < 4; ++i)
    {
        const TCorner& corner = kCorners[i];
        v[i].x = cx - uy * sx * corner.fx - ux * sy * corner.fy;
        v[i].y = cy + ux * sx * corner.fx - uy * sy * corner.fy;
        v[i].z = z;
        v[i].colour = colour.argb;
    }
}

void T2dParticleRenderer::Draw(const TVec3* offset, float alphaScale, const TParticleCollection& particles)
{
    // Shorter records lack some of the floats read below.
    if (particles.GetCapacity() == 0 || particles.GetFloatsPerRecord() < kStride)
        return;
    const std::shared_ptr<T2dEffect> effect = TRenderer::GetInstance().GetDefault2dEffect();
    if (!effect)
        return;
    // Has to precede the draw passes, which take a raw pointer into the vertex vector that growing
    // could invalidate.
    EnsureBuffers(particles.GetCapacity());

    effect->SetTexture(m_texture);
    effect->SetBlendMode(m_blendMode);
    effect->SetAlphaTestRef(m_blendMode == 1 || m_blendMode == 5 ? 0 : 1);
    effect->MarkChanged();

    const TVec3 at = offset != nullptr ? *offset : TVec3();
    // An offset of (10, 20) places the pass at (9.5, 19.5).
    TDrawPass pass{at.x - 0.5f, at.y - 0.5f, at.z, alphaScale};
    // The class check makes the downcast valid. A null texture takes the still path.
    if (m_texture && m_texture->IsKindOf(TAnimatedTexture::ClassId()))
        DrawAnimated(pass, static_cast<TAnimatedTexture&>(*m_texture), particles);
    else
        DrawStill(pass, particles);

    // The default effect is shared, so blend mode and alpha reference are put back to 0 and 1
    // after the pass.
    effect->SetBlendMode(0);
    effect->SetAlphaTestRef(1);
    effect->MarkChanged();
}

void T2dParticleRenderer::DrawStill(TDrawPass& pass, const TParticleCollection& particles)
{
    TVertexColorUv* vertices = Shared().vertices.data();
    std::int32_t quads = 0;
    for (std::int32_t p = particles.FirstLive(); p != TParticleCollection::kNone; p = particles.NextLive(p))
    {
        // Checked before filling, so a full batch is flushed before a quad could land past its
        // end.
        if (quads == kMaxBatchQuads)
        {
            DrawBatch(quads);
            quads = 0;
        }
        FillQuad(vertices + 4 * quads, particles.Record(p), pass.ox, pass.oy, pass.oz, pass.alphaScale);
        ++quads;
    }
    // Draws the remainder, which is below or exactly one full batch.
    DrawBatch(quads);
}

// Each batch is drawn with one frame selected in the texture, so a change of frame ends the batch.
// Frames 0, 0, 1, 0 take three batches of 2, 1 and 1 quads.
void T2dParticleRenderer::DrawAnimated(TDrawPass& pass, TAnimatedTexture& texture,
                                       const TParticleCollection& particles)
{
    TVertexColorUv* vertices = Shared().vertices.data();
    const TPoint r0 = texture.GetRegistrationPoint(0);
    const TRect frame0 = texture.GetFrameRect(0);
    const float w0 = static_cast<float>(frame0.right - frame0.left);
    const float h0 = static_cast<float>(frame0.bottom - frame0.top);
    // Until a particle names another frame, frame 0's offset and size hold (a first pFrame of
    // -1 has none of its own).
    std::int32_t lastFrame = -1;
    float dx = 0.0f;
    float dy = 0.0f;
    m_textureSize = TVec2(w0, h0);
    std::int32_t quads = 0;
    for (std::int32_t p = particles.FirstLive(); p != TParticleCollection::kNone; p = particles.NextLive(p))
    {
        const float* record = particles.Record(p);
        const float frameValue = record[9];
        // 2.9 selects frame 2; NaN or a value outside the int range becomes -1.
        const std::int32_t frame = (frameValue > -2147483648.0f && frameValue < 2147483648.0f)
                                       ? static_cast<std::int32_t>(frameValue)
                                       : -1;
        if (frame != lastFrame || quads == kMaxBatchQuads)
        {
            // Must come before SetFrame, since the queued quads belong to the frame still
            // selected.
            DrawBatch(quads);
            quads = 0;
            if (frame != lastFrame)
            {
                lastFrame = frame;
                texture.SetFrame(frame);
                const TPoint r = texture.GetRegistrationPoint(frame);
                dx = static_cast<float>(r0.x - r.x);
                dy = static_cast<float>(r0.y - r.y);
                // FillQuad takes the quad size from this member, so it has to follow the selected
                // frame.
                m_textureSize =
                    TVec2(static_cast<float>(texture.GetWidth()), static_cast<float>(texture.GetHeight()));
            }
        }
        const float s = record[4];
        // Keeps the registration point in place when frames differ in size. If frame 0 is 32 wide
        // with its point at 16 and this one 48 wide with its point at 20, then at scale 1 the
        // centre moves by -4 + 8 = 4.
        const float cx = pass.ox + dx * s + (m_textureSize.x - w0) * 0.5f * s;
        const float cy = pass.oy + dy * s + (m_textureSize.y - h0) * 0.5f * s;
        FillQuad(vertices + 4 * quads, record, cx, cy, 1.0f, pass.alphaScale);
        ++quads;
    }
    DrawBatch(quads);
}

} // namespace HV50
