/*
 * Implements the collectable bonus: a scene object with its own effect that, when picked, runs one
 * action shared by all bonuses. The action is registered from outside and may be missing, in which
 * case a pick still hides the bonus and marks it found. The maker creates the effect right after
 * the object.
 */
#include "game/adventure/qlCBonusObject.h"

#include "game/adventure/IPickableObjectOwner.h"
#include "game/adventure/SceneObjectNames.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFxSprite.h"
#include "game/framework/qlISprite.h"

namespace HV50
{
namespace
{

constexpr char kRechargeEffect[] = "fx/hints/recharge.lua";
constexpr char kFoundSound[] = "audio/sfx/print.ogg";

// One pointer for all bonuses and not owned, so whoever registers an action must clear it with
// null before destroying it.
qlCBonusObject::FncBonusAction* g_bonusAction = nullptr;

} // namespace

void qlCBonusObject::SetBonusAction(FncBonusAction* action)
{
    g_bonusAction = action;
}

qlCBonusObject::FncBonusAction* qlCBonusObject::GetBonusAction()
{
    return g_bonusAction;
}

bool qlCBonusObject::MatchesLayerName(const TString& layerName)
{
    return ContainsMarker(layerName, "BNS-");
}

bool qlCBonusObject::IsListItem()
{
    return false;
}

bool qlCBonusObject::CanDeactivate()
{
    return true;
}

bool qlCBonusObject::IsFindable()
{
    return false;
}

void qlCBonusObject::PlayFoundSound()
{
    if (GetOwner())
        GetOwner()->PlaySoundEffect(kFoundSound);
}

bool qlCBonusObject::MarkFound(qlPoint* /*point*/)
{
    // The action runs before the bonus is hidden and marked found, so it still sees the state from
    // before the pick. Without a sprite there is no position to pass on, and the action is
    // skipped.
    if (g_bonusAction && GetSprite())
    {
        const qlV3d at = GetSpritePosition();
        g_bonusAction->Invoke(*this, qlV3d(at.x, at.y, 1.0f));
    }
    if (GetSprite())
        GetSprite()->SetVisible(false);
    SetFound(true);
    return true;
}

void qlCBonusObject::Activate()
{
    if (!IsActive() || !IsEnabled() || !m_effect)
        return;
    m_effect->Draw();
    qlV3d position = GetSpritePosition();
    m_effect->SetLocus(&position);
}

void qlCBonusObject::CreateRechargeEffect()
{
    qlIEngineFactory* factory = GetEngineFactory();
    // Without an engine factory the effect stays null and Activate draws nothing.
    m_effect = factory ? factory->CreateFxSprite(kRechargeEffect, 0) : nullptr;
}

std::unique_ptr<qlCPickableObject> MakeBonusObject(const TString& layerName, IPickableObjectOwner* owner,
                                                   std::uint16_t subScene)
{
    auto bonus = std::make_unique<qlCBonusObject>(layerName, owner, subScene);
    bonus->CreateRechargeEffect();
    return bonus;
}

} // namespace HV50
