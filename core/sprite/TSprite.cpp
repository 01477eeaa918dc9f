/*
 * Draws, measures and hit-tests a tree of images. A parent holds its children through shared
 * pointers, sorted by layer, and each child points back with a plain pointer that adding and
 * removing keep in step. Draw and GetRect combine the parent's draw spec with the sprite's own and
 * pass the result down, with a depth that falls by one per level. HitTest builds on both: it
 * checks the rectangle, then draws the tree into a small shared target and reads one pixel's
 * alpha.
 */
#include "core/sprite/TSprite.h"

#include "core/base/Settings.h"
#include "core/base/TString.h"
#include "core/render/TRenderer.h"
#include "core/render/TSurfaceTexture.h"
#include "core/render/TTexture.h"
#include "core/render/TextureGetters.h"

#include <algorithm>
#include <cmath>

namespace HV50
{

namespace
{

// With left and top at this value and right and bottom at its negative, a rectangle contains no
// point, so HitTest rejects a sprite that has neither image nor children.
constexpr std::int32_t EmptyMarker = 10000000;

std::int32_t g_liveCount = 0;
// One small render target serves every pixel test; released with the last sprite.
std::shared_ptr<TTexture> g_hitTarget;

void PublishLiveCount()
{
    SetSetting("current_sprite_count", TString::Printf("%d", g_liveCount));
}

// Truncates toward zero, held to the int range; not a number gives 0.
std::int32_t ToPixel(float value)
{
    // Clamped before the cast, since converting a float outside the int range is undefined.
    constexpr float Limit = 2147483520.0f; // the largest float below 2^31
    return std::isnan(value) ? 0 : static_cast<std::int32_t>(std::clamp(value, -Limit, Limit));
}

bool ByLayer(const std::shared_ptr<TSprite>& a, const std::shared_ptr<TSprite>& b)
{
    return a->GetLayer() < b->GetLayer();
}

} // namespace

const void* TSprite::ClassId()
{
    // The address is the identifier; the value is not used.
    static const char id = 0;
    return &id;
}

TSprite::TSprite(std::int32_t layer) : m_layer(layer)
{
    DrawSpecInit(m_spec, TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    ++g_liveCount;
    PublishLiveCount();
}

TSprite::~TSprite()
{
    // Children may outlive this sprite through other owners, so their back pointers have to be
    // cleared.
    RemoveAllChildren();
    if (--g_liveCount == 0)
        g_hitTarget.reset();
    PublishLiveCount();
}

std::shared_ptr<TSprite> TSprite::Create(std::int32_t layer, const std::shared_ptr<TTexture>& image)
{
    auto sprite = std::make_shared<TSprite>(layer);
    if (image)
        sprite->SetImage(image);
    return sprite;
}

std::int32_t TSprite::GetLiveCount()
{
    return g_liveCount;
}

std::shared_ptr<TTexture> TSprite::GetHitTarget()
{
    return g_hitTarget;
}

void TSprite::SetLayer(std::int32_t layer, bool deferSort)
{
    if (layer == m_layer)
        return;
    m_layer = layer;
    if (m_parent != nullptr && !deferSort)
        m_parent->SortChildren();
}

void TSprite::AddChild(const std::shared_ptr<TSprite>& child, bool deferSort)
{
    if (!child || child->m_parent == this || child.get() == this)
        return;
    if (child->m_parent != nullptr)
    {
        // Keeps the child alive while it moves between the lists.
        const std::shared_ptr<TSprite> moving = child;
        child->m_parent->RemoveChild(moving);
    }
    m_children.push_back(child);
    // Draw needs the children in layer order, so after a deferred sort the caller has to run
    // SortChildren itself.
    if (!deferSort)
        SortChildren();
    child->m_parent = this;
}

bool TSprite::RemoveChild(const std::shared_ptr<TSprite>& child)
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return false;
    (*found)->m_parent = nullptr;
    m_children.erase(found);
    return true;
}

void TSprite::RemoveAllChildren()
{
    for (const std::shared_ptr<TSprite>& child : m_children)
        child->m_parent = nullptr;
    m_children.clear();
}

void TSprite::SortChildren()
{
    // Stable, so children on the same layer keep their order and the later one is drawn over the
    // earlier.
    std::stable_sort(m_children.begin(), m_children.end(), ByLayer);
}

void TSprite::SetImage(const std::shared_ptr<TTexture>& image)
{
    m_image = image;
}

void TSprite::Draw(const TDrawSpec& parentSpec, std::int32_t depth)
{
    if (!m_visible)
        return;
    TDrawSpec spec;
    DrawSpecConcat(m_spec, spec, parentSpec);
    // Children behind the parent: the walk stops at the first one with a layer of 0 or more.
    std::size_t next = 0;
    // Depth 0 draws this sprite alone and 1 adds its children; a negative depth moves away from 0,
    // so it sets no limit in practice. Children on layers -2, -1, 0 and 3 give two draws, the
    // sprite itself, then two more.
    if (depth != 0)
    {
        for (; next < m_children.size() && m_children[next]->GetLayer() < 0; ++next)
            m_children[next]->Draw(spec, depth - 1);
    }
    DrawSelf(spec);
    if (depth != 0)
    {
        for (; next < m_children.size(); ++next)
            m_children[next]->Draw(spec, depth - 1);
    }
}

void TSprite::DrawSelf(const TDrawSpec& spec)
{
    if (m_image)
        m_image->Draw(spec);
}

TRect TSprite::GetRect(const TDrawSpec& parentSpec, std::int32_t depth)
{
    TDrawSpec spec;
    DrawSpecConcat(m_spec, spec, parentSpec);
    TRect rect(EmptyMarker, EmptyMarker, -EmptyMarker, -EmptyMarker);
    if (m_image)
    {
        TVec2 corners[4];
        m_image->GetQuad(spec, corners, nullptr);
        float left = corners[0].x;
        float top = corners[0].y;
        float right = corners[0].x;
        float bottom = corners[0].y;
        // The spec may turn the quad, so the bounds are taken over all four corners.
        for (const TVec2& corner : corners)
        {
            left = std::min(left, corner.x);
            top = std::min(top, corner.y);
            right = std::max(right, corner.x);
            bottom = std::max(bottom, corner.y);
        }
        rect = TRect(ToPixel(left), ToPixel(top), ToPixel(right), ToPixel(bottom));
    }
    if (depth != 0)
    {
        // Visibility is not checked here, so hidden children count towards the rectangle.
        for (const std::shared_ptr<TSprite>& child : m_children)
            rect = TRect::Union(rect, child->GetRect(spec, depth - 1));
    }
    return rect;
}

bool TSprite::HitTest(const TPoint& point, const TDrawSpec& parentSpec, std::int32_t alphaThreshold,
                      std::int32_t depth)
{
    if (!m_visible)
        return false;
    const TRect rect = GetRect(parentSpec, depth);
    // Right and bottom are exclusive: a rectangle from 10 to 20 holds 10 but not 20.
    if (point.x < rect.left || point.x >= rect.right || point.y < rect.top || point.y >= rect.bottom)
        return false;
    // A negative threshold asks for the rectangle test alone.
    if (alphaThreshold < 0)
        return true;

    if (!g_hitTarget)
        g_hitTarget = CreateBlankTexture(4, 4, true, TSurfaceTexture::KindRenderTarget);
    if (!g_hitTarget)
        return false;
    // Holds the target even if drawing releases the last other sprite.
    const std::shared_ptr<TTexture> target = g_hitTarget;
    TRenderer& renderer = TRenderer::GetInstance();
    if (!renderer.BeginRenderTarget(target))
        return false;
    // Only the pixel read below is cleared; what an earlier test left there would otherwise count.
    renderer.FillRect(TRect(1, 1, 2, 2), TColor(0.0f, 0.0f, 0.0f, 0.0f));
    const bool entered2d = renderer.Begin2d();
    // The tested point lands on target pixel (1, 1).
    TDrawSpec shifted = parentSpec;
    // A point at x 100 shifts the whole tree by -99, which takes that point to 1.
    shifted.transform.m[2][0] -= static_cast<float>(point.x - 1);
    shifted.transform.m[2][1] -= static_cast<float>(point.y - 1);
    Draw(shifted, depth);
    if (entered2d)
        renderer.End2d();
    renderer.EndRenderTarget();

    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!target->Lock(pixels, pitch, TTexture::LockReadOnly))
        return false;
    // The pitch is used as a count of pixels, so this index is row 1, column 1; the top byte is
    // alpha, from 0 to 255.
    const std::uint32_t alpha = pixels[static_cast<std::size_t>(pitch) + 1] >> 24;
    target->Unlock();
    return static_cast<std::int32_t>(alpha) >= alphaThreshold;
}

} // namespace HV50
