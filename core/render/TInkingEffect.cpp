/*
 * Draws the outline of a mesh in one flat ink colour instead of the mesh itself. Apply sets the
 * states and answers false, which leaves the drawing to AfterDraw. That turns the geometry into a
 * triangle list, has TSilhouette compute the outline, and adds it to the draw cache under a
 * temporary screen projection. The renderer's matrices are shared state, so AfterDraw saves and
 * restores them.
 */
#include "core/render/TInkingEffect.h"

#include "compat/D3DTypes.h"
#include "core/model3d/schema/effect.pb.h"
#include "core/render/MaterialMessages.h"
#include "core/render/TDrawCache.h"
#include "core/render/TRenderer.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TRendererState.h"
#include "core/render/TSilhouette.h"

namespace HV50
{

namespace
{

// The triangle-list indices of a strip or fan; an absent index list counts 0, 1, 2, ...
void UnrollTriangles(std::uint32_t primitiveType, const std::uint16_t* indices, std::uint32_t count,
                     std::vector<std::uint16_t>& out)
{
    out.clear();
    const auto at = [&](std::uint32_t i)
    { return indices != nullptr ? indices[i] : static_cast<std::uint16_t>(i); };
    // Writing k + 2 < count rather than subtracting from the unsigned count keeps counts 0 and 1
    // from wrapping. Four strip vertices give 0, 1, 2 and 2, 1, 3; a fan gives 0, 1, 2 and 0, 2,
    // 3.
    for (std::uint32_t k = 0; k + 2 < count; ++k)
    {
        if (primitiveType == D3DPT_TRIANGLEFAN)
            out.insert(out.end(), {at(0), at(k + 1), at(k + 2)});
        else if (k % 2 == 0)
            out.insert(out.end(), {at(k), at(k + 1), at(k + 2)});
        else // every second strip triangle is wound the other way round
            out.insert(out.end(), {at(k + 1), at(k), at(k + 2)});
    }
}

} // namespace

const void* TInkingEffect::ClassId()
{
    static const char id = 0;
    return &id;
}

std::shared_ptr<TInkingEffect> TInkingEffect::Create()
{
    return std::make_shared<TInkingEffect>();
}

bool TInkingEffect::IsKindOf(const void* classId) const
{
    return classId == ClassId() || T3dEffect::IsKindOf(classId);
}

std::shared_ptr<TEffect> TInkingEffect::Clone() const
{
    return std::make_shared<TInkingEffect>(*this);
}

bool TInkingEffect::Apply(TRendererImpl& impl, TRendererState& state)
{
    TMaterial ink;
    ink.diffuse = ink.ambient = ink.specular = ink.emissive = m_inkColour;
    ink.power = 0.0f;
    SetMaterial(ink);
    SetAmbientColor(m_inkColour);
    SetUseOwnAmbient(true);
    T3dEffect::Apply(impl, state);
    // These two follow the base Apply so that they have the last word: flat shading, and no
    // culling whatever cull mode the effect holds.
    impl.SetShadeMode(ShadeFlat);
    impl.SetCullMode(1);
    return false;
}

void TInkingEffect::SaveToMessage(HvProtoBuf::Effect& message) const
{
    T3dEffect::SaveToMessage(message);
    // Taking the mutable part marks it as present even if its values are defaults, so the message
    // still shows that this is an inking effect.
    HvProtoBuf::InkingEffect& inking = *message.mutable_inking();
    inking.set_ink_width(m_inkWidth);
    ColorToMessage(m_inkColour, *inking.mutable_ink_color());
}

void TInkingEffect::LoadFromMessage(const TString& scenePath, const HvProtoBuf::Effect& message)
{
    T3dEffect::LoadFromMessage(scenePath, message);
    SetInkWidth(message.inking().ink_width());
    SetInkColour(ColorFromMessage(message.inking().ink_color()));
}

void TInkingEffect::AfterDraw(TRendererState& state, std::uint32_t primitiveType,
                              const TVertexArray& vertices, const std::uint16_t* indices,
                              std::uint32_t indexCount)
{
    // The vertex data is cast to TVertexNormalUv below, so another format must not get past this
    // point.
    if (vertices.GetFormat() != TVertexArray::NormalUv || vertices.GetCount() <= 0)
        return;
    const std::uint16_t* triangleIndices = indices;
    std::uint32_t triangleIndexCount = indexCount;
    if (primitiveType == D3DPT_TRIANGLESTRIP || primitiveType == D3DPT_TRIANGLEFAN)
    {
        // Without indices the strip or fan runs over all vertices, so their number replaces
        // indexCount.
        const std::uint32_t count =
            indices != nullptr ? indexCount : static_cast<std::uint32_t>(vertices.GetCount());
        UnrollTriangles(primitiveType, indices, count, m_triangleIndices);
        triangleIndices = m_triangleIndices.data();
        triangleIndexCount = static_cast<std::uint32_t>(m_triangleIndices.size());
        if (triangleIndexCount == 0)
            return;
    }
    else if (primitiveType != D3DPT_TRIANGLELIST)
        return;

    const TSilhouette silhouette(m_inkWidth, m_inkColour);
    std::uint32_t outlineCount = 0;
    const TVertexColorUv* outline = silhouette.ComputeEdges(
        static_cast<const TVertexNormalUv*>(vertices.GetData()),
        static_cast<std::uint32_t>(vertices.GetCount()), triangleIndices, triangleIndexCount, outlineCount);
    // Leaving here needs no clean-up, as the renderer's matrices have not been changed yet.
    if (outline == nullptr || outlineCount == 0 || state.drawCache == nullptr)
        return;

    TRenderer& renderer = TRenderer::GetInstance();
    // Held as copies, because the setters below replace the renderer's own matrices before these
    // are put back.
    const TMat4 world = renderer.WorldMatrix();
    const TMat4 view = renderer.ViewMatrix();
    const TMat4 projection = renderer.ProjectionMatrix();
    const TRect viewport = renderer.GetViewport();
    TMat4 screen;
    // Maps 0 to the viewport's width and height onto the screen with y pointing down, so with
    // identity world and view matrices the outline's coordinates count as pixels from the
    // viewport's top left corner.
    screen.SetOrtho(0.0f, static_cast<float>(viewport.right - viewport.left),
                    static_cast<float>(viewport.bottom - viewport.top), 0.0f, 0.0f, 1.0f);
    renderer.SetWorldMatrix(TMat4());
    renderer.SetViewMatrix(TMat4());
    renderer.SetProjectionMatrix(screen);
    state.drawCache->AddPrimitives(
        D3DPT_TRIANGLELIST, TVertexArray::CreateColorUv2d(outline, static_cast<std::int32_t>(outlineCount)));
    // Later draws would otherwise land in the pixel projection.
    renderer.SetWorldMatrix(world);
    renderer.SetViewMatrix(view);
    renderer.SetProjectionMatrix(projection);
}

} // namespace HV50
