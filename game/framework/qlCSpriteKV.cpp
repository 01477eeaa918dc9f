/*
 * Turns the game's sprite calls into calls on one shared TSprite. Each operation first asks Held
 * for the sprite, and those that take another sprite also ask EngineSpriteOf, so a missing engine
 * object ends in a log line and a neutral result. Position, rotation and transform calls edit the
 * sprite's own draw spec in place, while measuring goes through ParentSpec.
 */
#include "game/framework/qlCSpriteKV.h"

#include "core/base/Log.h"
#include "core/sprite/TSprite.h"
#include "game/framework/SpriteTransform.h"
#include "game/framework/qlCDrawSpecKV.h"
#include "game/framework/qlCTextureKV.h"

namespace HV50
{

namespace
{

TDrawSpec IdentitySpec()
{
    TDrawSpec spec;
    DrawSpecInit(spec, TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    return spec;
}

// Returns the address of the other binding's own share, not a new share, so the result may be used
// only while that binding lives. Null means the problem has already been logged.
const std::shared_ptr<TSprite>* EngineSpriteOf(const std::shared_ptr<qlISprite>& sprite,
                                               const char* operation)
{
    if (!sprite || !sprite->GetEngineSprite())
    {
        Log(TString::Printf("qlCSpriteKV::%s: the other sprite has no engine sprite", operation));
        return nullptr;
    }
    return &sprite->GetEngineSprite();
}

} // namespace

std::shared_ptr<qlISprite> qlCSpriteKV::Create(int layer, const std::shared_ptr<qlITexture>& texture)
{
    // A null texture still makes a sprite, just one without an image.
    return std::make_shared<qlCSpriteKV>(
        TSprite::Create(layer, texture ? texture->GetEngineTexture() : nullptr));
}

TSprite* qlCSpriteKV::Held(const char* operation) const
{
    if (!m_sprite)
    {
        Log(TString::Printf("qlCSpriteKV::%s: the binding holds no sprite", operation));
    }
    return m_sprite.get();
}

TDrawSpec qlCSpriteKV::ParentSpec() const
{
    // Reads m_sprite unchecked: callers must have had a sprite from Held first.
    const TSprite* parent = m_sprite->GetParent();
    return parent ? parent->GetSpec() : IdentitySpec();
}

void qlCSpriteKV::Draw()
{
    if (TSprite* sprite = Held("Draw"))
    {
        // Starts from the identity spec even when the sprite has a parent, so the parent's
        // placement is not applied here, unlike in GetRect and HitTest.
        sprite->Draw(IdentitySpec(), -1);
    }
}

qlRect qlCSpriteKV::GetRect()
{
    TSprite* sprite = Held("GetRect");
    return sprite ? qlRect(sprite->GetRect(ParentSpec(), -1)) : qlRect();
}

void qlCSpriteKV::SetTransform(std::shared_ptr<qlISprite>& other)
{
    TSprite* sprite = Held("SetTransform");
    const std::shared_ptr<TSprite>* source = EngineSpriteOf(other, "SetTransform");
    if (sprite && source)
    {
        // Only the transform is copied; the rest of this sprite's draw spec stays as it was.
        sprite->GetSpec().transform = (*source)->GetSpec().transform;
    }
}

void qlCSpriteKV::SetLayer(std::uint8_t layer)
{
    if (TSprite* sprite = Held("SetLayer"))
    {
        sprite->SetLayer(layer, false);
    }
}

std::shared_ptr<qlIDrawSpec> qlCSpriteKV::GetDrawSpec()
{
    TSprite* sprite = Held("GetDrawSpec");
    // The view gets the address of the sprite's own spec rather than of a copy made here.
    return sprite ? std::make_shared<qlCDrawSpecKV>(&sprite->GetSpec()) : nullptr;
}

bool qlCSpriteKV::HitTest(qlPoint* point, int alphaThreshold)
{
    TSprite* sprite = Held("HitTest");
    // The order of the tests matters: the sprite and the point are checked before ParentSpec and
    // ToEngine use them. A null point counts as a miss.
    return sprite && point && sprite->HitTest(point->ToEngine(), ParentSpec(), alphaThreshold, -1);
}

qlV3d qlCSpriteKV::GetPosition()
{
    TSprite* sprite = Held("GetPosition");
    return sprite ? GetTransformPosition(sprite->GetSpec().transform) : qlV3d();
}

void qlCSpriteKV::SetPosition(qlV3d* position)
{
    TSprite* sprite = Held("SetPosition");
    if (sprite && position)
    {
        SetTransformPosition(sprite->GetSpec().transform, *position);
    }
}

void qlCSpriteKV::Rotate(float angle)
{
    if (TSprite* sprite = Held("Rotate"))
    {
        sprite->GetSpec().transform.Rotate(angle);
    }
}

void qlCSpriteKV::SetRotation(float angle)
{
    if (TSprite* sprite = Held("SetRotation"))
    {
        SetTransformRotation(sprite->GetSpec().transform, angle);
    }
}

void qlCSpriteKV::SetTexture(std::shared_ptr<qlITexture>& texture)
{
    if (TSprite* sprite = Held("SetTexture"))
    {
        sprite->SetImage(texture ? texture->GetEngineTexture() : nullptr);
    }
}

std::shared_ptr<qlITexture> qlCSpriteKV::GetTexture()
{
    TSprite* sprite = Held("GetTexture");
    // The result is never a null pointer: without a sprite or an image it is a binding over no
    // texture.
    return std::make_shared<qlCTextureKV>(sprite ? sprite->GetImage() : nullptr);
}

bool qlCSpriteKV::IsVisible()
{
    TSprite* sprite = Held("IsVisible");
    return sprite && sprite->IsVisible();
}

void qlCSpriteKV::SetVisible(bool visible)
{
    if (TSprite* sprite = Held("SetVisible"))
    {
        sprite->SetVisible(visible);
    }
}

void qlCSpriteKV::AddChild(std::shared_ptr<qlISprite> child)
{
    TSprite* sprite = Held("AddChild");
    const std::shared_ptr<TSprite>* engine = EngineSpriteOf(child, "AddChild");
    if (sprite && engine)
    {
        sprite->AddChild(*engine, false);
    }
}

void qlCSpriteKV::RemoveChild(std::shared_ptr<qlISprite> child)
{
    TSprite* sprite = Held("RemoveChild");
    const std::shared_ptr<TSprite>* engine = EngineSpriteOf(child, "RemoveChild");
    if (sprite && engine)
    {
        sprite->RemoveChild(*engine);
    }
}

void qlCSpriteKV::ClearChildren()
{
    if (TSprite* sprite = Held("ClearChildren"))
    {
        sprite->RemoveAllChildren();
    }
}

} // namespace HV50
