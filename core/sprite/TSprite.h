#pragma once

#include "core/base/TPoint.h"
#include "core/base/TRect.h"
#include "core/render/TDrawSpec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace HV50
{

class TTexture;

// A node of the 2D scene graph: an optional picture placed by a draw spec, a layer ordering it
// among its siblings, and children drawn relative to it. Children with a negative layer are
// drawn behind their parent, the others in front, each group in ascending layer order (stable).
//
// A depth argument counts child levels: 0 is the sprite alone, each level passes depth - 1 on,
// and a negative depth takes the whole subtree.
//
// Main thread only. The number of live sprites is published as the setting
// "current_sprite_count".
class TSprite : public std::enable_shared_from_this<TSprite>
{
public:
    static const void* ClassId();

    explicit TSprite(std::int32_t layer);
    virtual ~TSprite();
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    static std::shared_ptr<TSprite> Create(std::int32_t layer, const std::shared_ptr<TTexture>& image);

    virtual const char* GetClassName() const { return "TSprite"; }
    virtual bool IsKindOf(const void* classId) const { return classId == ClassId(); }
    virtual bool IsA(const void* classId) const { return classId == ClassId(); }

    // Draws the sprite and, as depth allows, its children, placed by the draw spec inside the parent's.
    virtual void Draw(const TDrawSpec& parentSpec, std::int32_t depth);
    // True when the child was one of ours; its parent link is cleared.
    virtual bool RemoveChild(const std::shared_ptr<TSprite>& child);
    // The pixel bounds of the picture and, as depth allows, of the children (invisible ones
    // included); the empty marker (10000000, 10000000, -10000000, -10000000) when there is none.
    virtual TRect GetRect(const TDrawSpec& parentSpec, std::int32_t depth);
    // Whether the point (in the parent's pixels) falls inside the bounds and, unless the
    // threshold is negative, on a drawn pixel whose alpha is at least the threshold. The pixel
    // test renders into a small target and reads it back: call it for clicks, not per mouse
    // move, and never inside an open frame (it answers false there).
    virtual bool HitTest(const TPoint& point, const TDrawSpec& parentSpec, std::int32_t alphaThreshold,
                         std::int32_t depth);
    virtual void SetImage(const std::shared_ptr<TTexture>& image);
    // Stable sort of the children by layer.
    virtual void SortChildren();
    // Draws the picture alone with the final spec.
    virtual void DrawSelf(const TDrawSpec& spec);

    // A changed layer re-sorts the parent's children unless deferSort.
    void SetLayer(std::int32_t layer, bool deferSort);
    // Appends the child (taking it from another parent) and re-sorts unless deferSort; a child
    // already ours stays where it is.
    void AddChild(const std::shared_ptr<TSprite>& child, bool deferSort);
    void RemoveAllChildren();

    std::int32_t GetLayer() const { return m_layer; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    TSprite* GetParent() const { return m_parent; }
    const std::shared_ptr<TTexture>& GetImage() const { return m_image; }
    TDrawSpec& GetSpec() { return m_spec; }
    const TDrawSpec& GetSpec() const { return m_spec; }
    const std::vector<std::shared_ptr<TSprite>>& GetChildren() const { return m_children; }

    // The number of live sprites.
    static std::int32_t GetLiveCount();
    // The render target every pixel test shares; null until the first test and after the last
    // sprite is gone.
    static std::shared_ptr<TTexture> GetHitTarget();

private:
    TSprite* m_parent = nullptr;
    bool m_visible = true;
    std::int32_t m_layer;
    std::shared_ptr<TTexture> m_image;
    TDrawSpec m_spec;
    std::vector<std::shared_ptr<TSprite>> m_children; // ascending layer once sorted
};

} // namespace HV50
