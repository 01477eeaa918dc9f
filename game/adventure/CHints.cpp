/*
 * Keeps a red sprite over the hint button while the hint recharges, and enables the button once it
 * is charged. PostChildrenInit makes the sprite; UpdateReadiness then draws it and polls the level
 * timer until IsReady holds. Either part may be absent: without the texture there is no overlay,
 * and without a level timer UpdateReadiness leaves the hint unready.
 */
#include "game/adventure/CHints.h"

#include "game/adventure/CHintTimer.h"
#include "game/app/CTimer.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlIDrawSpec.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlISprite.h"
#include "game/framework/qlITexture.h"

namespace HV50
{
namespace
{

constexpr char kOverlayTexture[] = "anims/hint/red";

} // namespace

CHints::CHints() = default;

CHints::~CHints() = default;

TWindow* CHints::Create()
{
    return new CHints();
}

const void* CHints::ClassId()
{
    // The address of Create serves as the class's identity, so IsKindOf compares plain pointers.
    return reinterpret_cast<const void*>(&CHints::Create);
}

bool CHints::IsKindOf(const void* classId) const
{
    return classId == ClassId() || qlCHints::IsKindOf(classId);
}

void CHints::PostChildrenInit(qlIWindowStyle* style)
{
    qlCHints::PostChildrenInit(style);
    qlIEngineFactory* factory = GetEngineFactory();
    if (!factory)
        return;
    const std::shared_ptr<qlITexture> texture = factory->LoadTexture(kOverlayTexture);
    if (!texture)
        return;
    m_overlay = factory->CreateSpriteFromTexture(texture, 0);
    // Its top-left corner on the button's.
    const qlPoint button = HintButtonPosition();
    // The sprite is placed by its centre, hence the added half size: a button at x 100 and a
    // texture 60 wide give x 130.
    qlV3d position(static_cast<float>(button.x + texture->GetWidth() / 2),
                   static_cast<float>(button.y + texture->GetHeight() / 2), 1.0f);
    m_overlay->SetPosition(&position);
}

void CHints::UpdateReadiness()
{
    if (IsReady())
        return;
    // Drawn before the charge check, so the call that makes the hint ready still draws the overlay
    // once.
    DrawRechargeOverlay();
    CTimer* timer = FindLevelTimer();
    if (timer && timer->GetHintTimer().IsCharged(timer->GetPauseStart()))
    {
        SetReady(true);
        SetButtonEnabled(true);
    }
}

void CHints::DrawRechargeOverlay()
{
    if (!m_overlay)
        return;
    CTimer* timer = FindLevelTimer();
    const std::shared_ptr<qlITexture> texture = m_overlay->GetTexture();
    if (timer && texture)
    {
        const int width = texture->GetWidth();
        const int height = texture->GetHeight();
        const float progress = timer->GetHintTimer().Progress(timer->GetPauseStart());
        // Height of the part still to recharge: progress 0.25 on a texture 80 high gives 60. The
        // centre then goes 30 below the button's top, which keeps the upper edge fixed while the
        // lower edge rises.
        const int bottom = static_cast<int>((1.0f - progress) * static_cast<float>(height));
        const std::shared_ptr<qlIDrawSpec> spec = m_overlay->GetDrawSpec();
        spec->SetSourceRect(qlRect(0, 0, width, bottom));
        spec->SetColour(qlCColourKV(1.0f, 0.0f, 0.0f, 1.0f));
        const qlPoint at = HintButtonPosition();
        qlV3d position(static_cast<float>(at.x + width / 2), static_cast<float>(at.y) + static_cast<float>(bottom) * 0.5f,
                       1.0f);
        m_overlay->SetPosition(&position);
    }
    m_overlay->Draw();
}

} // namespace HV50
