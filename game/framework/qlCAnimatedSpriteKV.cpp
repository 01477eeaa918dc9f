/*
 * Forwards the framework's sprite calls to one shared engine sprite. Each call first asks Held for
 * the sprite; when there is none, Held logs the operation's name and the method answers an empty
 * value or does nothing. Position calls go straight to the transform in the sprite's own spec, so
 * no second copy has to be kept in step.
 */
#include "game/framework/qlCAnimatedSpriteKV.h"

#include "core/anim/TAnimatedSprite.h"
#include "core/anim/TAnimatedTexture.h"
#include "core/base/Log.h"
#include "game/framework/SpriteTransform.h"
#include "game/framework/qlCAnimatedTextureKV.h"
#include "game/framework/qlCDrawSpecKV.h"
#include "game/framework/qlCTextureKV.h"
#include "game/framework/qlIClock.h"

namespace HV50
{

std::shared_ptr<qlCAnimatedSpriteKV> qlCAnimatedSpriteKV::Create(int layer)
{
    return std::make_shared<qlCAnimatedSpriteKV>(TAnimatedSprite::Create(layer));
}

TAnimatedSprite* qlCAnimatedSpriteKV::Held(const char* operation) const
{
    if (!m_sprite)
    {
        Log(TString::Printf("qlCAnimatedSpriteKV::%s: the binding holds no sprite", operation));
    }
    return m_sprite.get();
}

std::shared_ptr<qlIAnimatedTexture> qlCAnimatedSpriteKV::GetAnimatedTexture()
{
    TAnimatedSprite* sprite = Held("GetAnimatedTexture");
    // A binding is made even without a sprite or a texture, so a non-null answer does not prove
    // that there is a texture. GetTexture works the same way.
    return std::make_shared<qlCAnimatedTextureKV>(sprite ? sprite->GetTexture() : nullptr);
}

std::shared_ptr<qlITexture> qlCAnimatedSpriteKV::GetTexture()
{
    TAnimatedSprite* sprite = Held("GetTexture");
    return std::make_shared<qlCTextureKV>(sprite ? sprite->GetImage() : nullptr);
}

qlV3d qlCAnimatedSpriteKV::GetPosition()
{
    TAnimatedSprite* sprite = Held("GetPosition");
    return sprite ? GetTransformPosition(sprite->GetSpec().transform) : qlV3d();
}

void qlCAnimatedSpriteKV::SetPosition(qlV3d* position)
{
    TAnimatedSprite* sprite = Held("SetPosition");
    // A null position is ignored silently, while a missing sprite has already been logged by Held.
    if (sprite && position)
    {
        SetTransformPosition(sprite->GetSpec().transform, *position);
    }
}

void qlCAnimatedSpriteKV::SetClock(std::shared_ptr<qlIClock> clock)
{
    if (TAnimatedSprite* sprite = Held("SetClock"))
    {
        sprite->SetClock(clock ? clock->GetEngineClock() : nullptr);
    }
}

bool qlCAnimatedSpriteKV::IsAnimating()
{
    TAnimatedSprite* sprite = Held("IsAnimating");
    return sprite && sprite->IsAnimating(-1);
}

void qlCAnimatedSpriteKV::StopAnimation()
{
    if (TAnimatedSprite* sprite = Held("StopAnimation"))
    {
        sprite->StopAnimation();
    }
}

void qlCAnimatedSpriteKV::PlayAnimation()
{
    if (TAnimatedSprite* sprite = Held("PlayAnimation"))
    {
        // The framework call carries no animation name, so this binding always asks for "main".
        sprite->PlayAnimation(TString("main"));
    }
}

void qlCAnimatedSpriteKV::Draw()
{
    if (TAnimatedSprite* sprite = Held("Draw"))
    {
        // This spec is built for the one call and is separate from the sprite's own, which
        // SetPosition writes to.
        TDrawSpec spec;
        DrawSpecInit(spec, TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        sprite->Draw(spec, -1);
    }
}

void qlCAnimatedSpriteKV::SetTexture(std::shared_ptr<qlIAnimatedTexture>& texture)
{
    if (TAnimatedSprite* sprite = Held("SetTexture"))
    {
        // A null texture is passed on as a null image, whereas without a sprite nothing is called.
        sprite->SetImage(texture ? texture->GetEngineTexture() : nullptr);
    }
}

std::shared_ptr<qlIDrawSpec> qlCAnimatedSpriteKV::GetDrawSpec()
{
    TAnimatedSprite* sprite = Held("GetDrawSpec");
    // The view gets a plain pointer into the sprite and no share of it, so nothing here keeps the
    // sprite alive for the view. Unlike the texture getters, this one answers null without a
    // sprite.
    return sprite ? std::make_shared<qlCDrawSpecKV>(&sprite->GetSpec()) : nullptr;
}

} // namespace HV50
