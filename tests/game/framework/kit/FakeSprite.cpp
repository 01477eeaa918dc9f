/*
 * Models a sprite around one draw spec: the position, rotation and transform setters change its
 * matrix, and GetRect and HitTest work from that matrix and the texture's size. The calls that
 * change the sprite, together with Draw and HitTest, are recorded, while the plain getters are
 * not. Children matter only to Draw; they do not widen the rectangle or take part in the hit test.
 */
#include "tests/game/framework/kit/FakeSprite.h"

#include "game/framework/SpriteTransform.h"
#include "game/framework/qlCDrawSpecKV.h"
#include "tests/game/framework/kit/FakeTexture.h"

#include <algorithm>
#include <cmath>

namespace HV50
{

FakeSprite::FakeSprite(std::shared_ptr<qlITexture> texture, int layer)
    : layer(layer), texture(std::move(texture))
{
}

void FakeSprite::Draw()
{
    if (!visible)
    {
        return;
    }
    calls.push_back("Draw");
    // A hidden parent returns before this loop, so its children are not drawn either, whatever
    // their own flags say.
    for (const auto& child : children)
    {
        child->Draw();
    }
}

qlRect FakeSprite::GetRect()
{
    const float halfWidth = texture ? texture->GetWidth() / 2.0f : 0.0f;
    const float halfHeight = texture ? texture->GetHeight() / 2.0f : 0.0f;
    // The box starts inside out so that the first corner sets all four sides. All four corners are
    // needed because rotation can make any of them the outermost.
    float left = INFINITY;
    float top = INFINITY;
    float right = -INFINITY;
    float bottom = -INFINITY;
    for (const TVec2 corner : {TVec2(-halfWidth, -halfHeight), TVec2(halfWidth, -halfHeight),
                               TVec2(-halfWidth, halfHeight), TVec2(halfWidth, halfHeight)})
    {
        TVec2 placed;
        TransformPoint2D(placed, corner, spec.transform);
        left = std::min(left, placed.x);
        top = std::min(top, placed.y);
        right = std::max(right, placed.x);
        bottom = std::max(bottom, placed.y);
    }
    // Rounds outwards so the box covers partial pixels: an unrotated texture 5 wide at x 10 spans
    // 7.5 to 12.5 and gives 7 and 13.
    return {static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
            static_cast<int>(std::ceil(right)), static_cast<int>(std::ceil(bottom))};
}

void FakeSprite::SetTransform(std::shared_ptr<qlISprite>& other)
{
    calls.push_back("SetTransform");
    if (other)
    {
        spec.transform = other->GetDrawSpec()->GetEngineDrawSpec()->transform;
    }
}

void FakeSprite::SetLayer(std::uint8_t newLayer)
{
    calls.push_back("SetLayer(" + std::to_string(newLayer) + ")");
    layer = newLayer;
}

std::shared_ptr<qlIDrawSpec> FakeSprite::GetDrawSpec()
{
    // The view gets a raw pointer to spec, which does not keep this sprite alive.
    return std::make_shared<qlCDrawSpecKV>(&spec);
}

bool FakeSprite::HitTest(qlPoint* point, int alphaThreshold)
{
    calls.push_back("HitTest");
    auto* fake = dynamic_cast<FakeTexture*>(texture.get());
    if (!point || !fake || !visible)
    {
        return false;
    }
    const float(&m)[3][3] = spec.transform.m;
    const float determinant = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // A matrix that flattens the sprite, such as one scaled to zero, has no inverse, and the
    // divisions below would fail to give a usable point.
    if (determinant == 0.0f)
    {
        return false;
    }
    // Undo the translation, then the 2x2 part (row-vector form: p = l * A + t).
    const float dx = static_cast<float>(point->x) - m[2][0];
    const float dy = static_cast<float>(point->y) - m[2][1];
    // With a plain scale of 2 the determinant is 4, so a dx of 6 gives 6 * 2 / 4 = 3.
    const float localX = (dx * m[1][1] - dy * m[1][0]) / determinant;
    const float localY = (dy * m[0][0] - dx * m[0][1]) / determinant;
    // Adding half the size moves the origin from the centre to the top left corner. The floor
    // matters just outside the edge: -0.5 becomes -1, where a bare cast would give pixel 0.
    const int pixelX = static_cast<int>(std::floor(localX + fake->GetWidth() / 2.0f));
    const int pixelY = static_cast<int>(std::floor(localY + fake->GetHeight() / 2.0f));
    const bool inside = pixelX >= 0 && pixelY >= 0 && pixelX < fake->GetWidth() && pixelY < fake->GetHeight();
    // The bounds check cannot be left to AlphaAt, whose 0 outside the texture would pass a
    // threshold of 0.
    return inside && fake->AlphaAt(pixelX, pixelY) >= alphaThreshold;
}

qlV3d FakeSprite::GetPosition()
{
    return GetTransformPosition(spec.transform);
}

void FakeSprite::SetPosition(qlV3d* position)
{
    calls.push_back("SetPosition");
    if (position)
    {
        SetTransformPosition(spec.transform, *position);
    }
}

void FakeSprite::Rotate(float angle)
{
    calls.push_back("Rotate");
    spec.transform.Rotate(angle);
}

void FakeSprite::SetRotation(float angle)
{
    calls.push_back("SetRotation");
    SetTransformRotation(spec.transform, angle);
}

void FakeSprite::SetTexture(std::shared_ptr<qlITexture>& newTexture)
{
    calls.push_back("SetTexture");
    texture = newTexture;
}

void FakeSprite::SetVisible(bool on)
{
    calls.push_back(on ? "SetVisible(1)" : "SetVisible(0)");
    visible = on;
}

void FakeSprite::AddChild(std::shared_ptr<qlISprite> child)
{
    calls.push_back("AddChild");
    if (child)
    {
        children.push_back(std::move(child));
    }
}

void FakeSprite::RemoveChild(std::shared_ptr<qlISprite> child)
{
    calls.push_back("RemoveChild");
    // Removes every entry for this child, so one added twice goes completely.
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
}

void FakeSprite::ClearChildren()
{
    calls.push_back("ClearChildren");
    children.clear();
}

} // namespace HV50
