#pragma once

#include "core/render/T3dEffect.h"

#include <vector>

namespace HV50
{

// An outline pass: draws the silhouette of the geometry as screen-space quads of the ink colour
// and width instead of the geometry itself.
class TInkingEffect : public T3dEffect
{
public:
    TInkingEffect() = default;
    TInkingEffect(const TInkingEffect& other)
        : T3dEffect(other), m_inkColour(other.m_inkColour), m_inkWidth(other.m_inkWidth)
    {
    }

    static const void* ClassId();
    static std::shared_ptr<TInkingEffect> Create();

    const char* GetClassName() const override { return "TInkingEffect"; }
    bool IsKindOf(const void* classId) const override;
    bool IsA(const void* classId) const override { return IsKindOf(classId); }
    std::shared_ptr<TEffect> Clone() const override;
    // Turns its material and ambient into the ink colour (changed only when they differ), flat
    // shading without culling; answers false so that the renderer hands the geometry to AfterDraw.
    bool Apply(TRendererImpl& impl, TRendererState& state) override;
    // The 3D part (in the effect's own effect3d), then ink width and colour.
    void SaveToMessage(HvProtoBuf::Effect& message) const override;
    void LoadFromMessage(const TString& scenePath, const HvProtoBuf::Effect& message) override;
    // Outlines meshes of normal vertices drawn as triangles (lists, strips, fans); points, lines
    // and other vertex formats get none.
    void AfterDraw(TRendererState& state, std::uint32_t primitiveType, const TVertexArray& vertices,
                   const std::uint16_t* indices, std::uint32_t indexCount) override;

    const TColor& GetInkColour() const { return m_inkColour; }
    void SetInkColour(const TColor& colour) { Assign(m_inkColour, colour); }
    float GetInkWidth() const { return m_inkWidth; }
    void SetInkWidth(float width) { Assign(m_inkWidth, width); }

private:
    TColor m_inkColour{0, 0, 0, 1};
    float m_inkWidth = 3.0f;
    // Strips and fans unrolled into a triangle list; kept to avoid an allocation per draw.
    std::vector<std::uint16_t> m_triangleIndices;
};

} // namespace HV50
