/*
 * Drives one engine effect sprite for the game through a shared pointer. Calls that need the
 * sprite go through Held, which logs when there is none, and then fall back to false, zero or no
 * action. The animation task is reached separately, since it belongs to all effects and not to
 * this sprite.
 */
#include "game/framework/qlCFxSpriteKV.h"

#include "core/base/Log.h"
#include "game/app/TFxSprite.h"
#include "game/app/TFxSpriteAnimTask.h"
#include "game/framework/SpriteTransform.h"
#include "game/framework/qlCFxAnimTaskKV.h"
#include "game/framework/qlCSpriteKV.h"

namespace HV50
{

std::shared_ptr<qlIFxSprite> qlCFxSpriteKV::Create(int layer, const TString& scriptName)
{
    return std::make_shared<qlCFxSpriteKV>(TFxSprite::Create(layer, scriptName, nullptr));
}

TFxSprite* qlCFxSpriteKV::Held(const char* operation) const
{
    if (!m_sprite)
    {
        Log(TString::Printf("qlCFxSpriteKV::%s: the binding holds no effect sprite", operation));
    }
    return m_sprite.get();
}

void qlCFxSpriteKV::Draw()
{
    if (TFxSprite* sprite = Held("Draw"))
    {
        TDrawSpec spec;
        // A fresh spec with no offset and unit scales, so nothing from an earlier draw or a parent
        // carries over.
        DrawSpecInit(spec, TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        sprite->Draw(spec, -1);
    }
}

bool qlCFxSpriteKV::IsDone()
{
    TFxSprite* sprite = Held("IsDone");
    // A binding without a sprite answers false, so a caller that waits for the end must not wait
    // on an empty one.
    return sprite && sprite->GetParticleSystem().IsDone();
}

void qlCFxSpriteKV::Restart()
{
    if (TFxSprite* sprite = Held("Restart"))
    {
        sprite->Restart();
    }
}

std::shared_ptr<qlIFxAnimTask> qlCFxSpriteKV::GetAnimTask()
{
    // The binding is made on first use and then kept. Keeping it is sound although tasks come and
    // go, because its SetClock fetches the current task itself.
    if (!m_animTask)
    {
        m_animTask = std::make_shared<qlCFxAnimTaskKV>(TFxSpriteAnimTask::GetInstance());
    }
    return m_animTask;
}

qlV3d qlCFxSpriteKV::GetDrawOffset()
{
    TFxSprite* sprite = Held("GetDrawOffset");
    if (!sprite)
    {
        return qlV3d();
    }
    const TVec3& offset = sprite->GetDrawOffset();
    return qlV3d(offset.x, offset.y, offset.z);
}

void qlCFxSpriteKV::SetDrawOffset(qlV3d* offset)
{
    TFxSprite* sprite = Held("SetDrawOffset");
    if (sprite && offset)
    {
        // GetDrawOffset answers a reference into the engine sprite, so this assignment changes the
        // sprite directly. A null offset leaves it as it was.
        sprite->GetDrawOffset() = TVec3(offset->x, offset->y, offset->z);
    }
}

qlV3d qlCFxSpriteKV::GetLocus()
{
    TFxSprite* sprite = Held("GetLocus");
    return sprite ? GetTransformPosition(sprite->GetSpec().transform) : qlV3d();
}

void qlCFxSpriteKV::SetLocus(qlV3d* locus)
{
    TFxSprite* sprite = Held("SetLocus");
    if (sprite && locus)
    {
        SetTransformPosition(sprite->GetSpec().transform, *locus);
    }
}

std::shared_ptr<qlISprite> qlCFxSpriteKV::AsSprite()
{
    // Held is called here for its log line. The new binding takes another share of the same
    // effect, so moving one moves the other; with no effect it is a binding over null, not a null
    // pointer.
    return std::make_shared<qlCSpriteKV>(Held("AsSprite") ? m_sprite : nullptr);
}

} // namespace HV50
