/*
 * Chooses an object to point at and plays a sparkle and a sound for it. ShowHint tries its choices
 * in a fixed order: PickHintTarget first, then FindOpenerTarget, which also leaves behind the
 * route and the candidate that the later fallbacks read. Those two are rebuilt on each request,
 * while the list of hinted objects lasts until Reset or the end of a cycle and is what moves
 * repeated requests on. The remembered pointers are not owned, so Reset has to run before the
 * objects they name are destroyed.
 */
#include "game/adventure/CHintState.h"

#include "game/adventure/CEphemeralSprite.h"
#include "game/adventure/SceneObjectKinds.h"
#include "game/adventure/qlCActionObject.h"
#include "game/adventure/qlCEmptySceneObject.h"
#include "game/adventure/qlCHints.h"
#include "game/adventure/qlCPickableObject.h"
#include "game/framework/FrameworkServices.h"
#include "game/framework/qlCAudioManagerKV.h"
#include "game/framework/qlIEngineFactory.h"
#include "game/framework/qlIFxSprite.h"
#include "game/framework/qlITexture.h"

#include <algorithm>
#include <optional>

namespace HV50
{
namespace
{

constexpr char kSparkleScript[] = "fx/hints/hint.lua";
constexpr char kHintSound[] = "audio/sfx/hint.ogg";

class HintSparkle : public CEphemeralSprite
{
public:
    HintSparkle(std::shared_ptr<qlIFxSprite> effect, std::shared_ptr<qlISprite> layer, std::shared_ptr<qlIClock> clock)
        : CEphemeralSprite(std::move(effect), std::move(layer), std::move(clock))
    {
        SetLifetime(CHintState::kSparkleLifetime);
    }
};

bool IsMask(qlCPickableObject& object)
{
    return IsInventoryMaskObject(object) || IsListMaskObject(object);
}

struct Box
{
    int left, top, right, bottom;

    bool Contains(const Box& other) const
    {
        // Shared edges count as contained, so a mask of exactly the object's size covers it.
        return left <= other.left && right >= other.right && top <= other.top && bottom >= other.bottom;
    }
};

// The sprite's extent around its centre, in whole halves; none without a sprite.
std::optional<Box> BoxOf(qlCPickableObject& object)
{
    if (!object.GetSprite())
        return std::nullopt;
    const std::shared_ptr<qlITexture> texture = object.GetSpriteTexture();
    if (!texture)
        return std::nullopt;
    const qlV3d centre = object.GetSpritePosition();
    const int x = static_cast<int>(centre.x);
    const int y = static_cast<int>(centre.y);
    // Halves round down: a texture 101 wide centred at x 200.7 spans 150 to 250.
    const int halfWidth = texture->GetWidth() / 2;
    const int halfHeight = texture->GetHeight() / 2;
    return Box{x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
}

// Whether an unfound mask of the range lies over the whole of the object.
bool IsCovered(qlCPickableObject& object, CHintState::ObjectRange range)
{
    const std::optional<Box> box = BoxOf(object);
    if (!box)
        return false;
    // One mask must cover the object alone; two that cover it only together do not count. The
    // object itself is skipped, since its box would contain itself.
    return std::any_of(range.begin(), range.end(), [&](const std::unique_ptr<qlCPickableObject>& mask) {
        if (mask.get() == &object || !mask->IsEnabled() || mask->IsFound() || !IsMask(*mask))
            return false;
        const std::optional<Box> maskBox = BoxOf(*mask);
        return maskBox && maskBox->Contains(*box);
    });
}

bool WasClicked(const qlCPickableObject* object)
{
    const auto* opener = dynamic_cast<const qlCActionObject*>(object);
    return opener && opener->WasClicked();
}

} // namespace

CHintState::CHintState(std::shared_ptr<qlISprite> hintLayer, std::shared_ptr<qlIClock> clock)
{
    if (qlIEngineFactory* factory = GetEngineFactory())
    {
        m_sparkleEffect = factory->CreateFxSprite(kSparkleScript, 0);
        m_sparkle = std::make_unique<HintSparkle>(m_sparkleEffect, std::move(hintLayer), std::move(clock));
    }
}

bool CHintState::ShowHint(ObjectList& objects, std::size_t first, std::size_t last)
{
    // Clamping last before first keeps the count from going below zero: with 10 objects, 12 to 15
    // becomes the empty range 10 to 10.
    last = std::min(last, objects.size());
    first = std::min(first, last);
    return ShowHint(ObjectRange(objects).subspan(first, last - first));
}

void CHintState::RestartSparkle()
{
    if (m_sparkleEffect)
        m_sparkleEffect->Restart();
}

// Defined here because the unique_ptr member needs the complete CEphemeralSprite, which the header
// only declares.
CHintState::~CHintState() = default;

bool CHintState::ShowHint(ObjectRange range)
{
    m_route.clear();
    m_candidate = nullptr;

    qlCPickableObject* target = PickHintTarget(range);
    if (target && !IsInventoryMaskObject(*target))
    {
        ShowHintEffect(*target);
        m_hinted.push_back(target);
        return true;
    }
    if (qlCPickableObject* opener = FindOpenerTarget(range))
    {
        ShowHintEffect(*opener);
        return true;
    }
    // An unclicked candidate gets here only if it was hinted before, as FindOpenerTarget would
    // otherwise have returned it. It is shown again without a second entry in the list.
    if (m_candidate && !m_candidate->WasClicked())
    {
        AppendRouteToHinted();
        ShowHintEffect(*m_candidate);
        return true;
    }
    // The route now holds only clicked openers that were not hinted so far. Its first one is taken
    // when nothing is hinted or the last hinted object is a clicked opener; otherwise that last
    // object is shown again.
    if (!m_route.empty())
    {
        if (m_hinted.empty() || WasClicked(m_hinted.back()))
            m_hinted.push_back(m_route.front());
        ShowHintEffect(*m_hinted.back());
        return true;
    }
    if (target)
    {
        ShowHintEffect(*target);
        m_hinted.push_back(target);
        return true;
    }
    if (!m_hinted.empty())
    {
        // Everything has been pointed at: the cycle starts over.
        ShowHintEffect(*m_hinted.front());
        m_hinted.clear();
        return true;
    }
    return false;
}

void CHintState::Reset()
{
    m_route.clear();
    m_hinted.clear();
    m_candidate = nullptr;
    if (m_sparkle)
        m_sparkle->Stop();
}

qlCPickableObject* CHintState::PickHintTarget(ObjectRange range) const
{
    qlCPickableObject* fallbackMask = nullptr;
    for (const std::unique_ptr<qlCPickableObject>& object : range)
    {
        if (!object->IsEnabled() || object->IsFound() || !object->IsFindable() || WasHinted(object.get()) ||
            dynamic_cast<qlCEmptySceneObject*>(object.get()))
            continue;
        if (IsInventoryMaskObject(*object))
        {
            // Later masks overwrite earlier ones, and the cover test is not applied to them.
            fallbackMask = object.get();
            continue;
        }
        if (!IsCovered(*object, range))
            return object.get();
    }
    return fallbackMask;
}

qlCPickableObject* CHintState::FindOpenerTarget(ObjectRange range)
{
    for (const std::unique_ptr<qlCPickableObject>& object : range)
    {
        auto* opener = dynamic_cast<qlCActionObject*>(object.get());
        if (!opener || !opener->IsEnabled())
            continue;
        // Set before the hinted check, so a full pass ends with the last enabled opener even if it
        // was already hinted. A back button clears it: openers A, B and then a back button leave
        // no candidate.
        m_candidate = opener;
        if (opener->IsBackButton())
        {
            m_candidate = nullptr;
            continue;
        }
        if (WasHinted(opener))
            continue;
        // Joining the route before the click test puts the returned opener among the hinted ones
        // too, so ShowHint does not add it itself.
        m_route.push_back(opener);
        if (!opener->WasClicked())
        {
            AppendRouteToHinted();
            return opener;
        }
    }
    return nullptr;
}

bool CHintState::WasHinted(const qlCPickableObject* object) const
{
    return std::find(m_hinted.begin(), m_hinted.end(), object) != m_hinted.end();
}

void CHintState::AppendRouteToHinted()
{
    m_hinted.insert(m_hinted.end(), m_route.begin(), m_route.end());
}

void CHintState::ShowHintEffect(qlCPickableObject& object)
{
    // Without a sparkle there is also no sound and no recharge.
    if (!m_sparkle)
        return;
    const qlV3d position = object.GetSprite() ? object.GetSpritePosition() : qlV3d();
    m_sparkle->Start(qlPoint{static_cast<int>(position.x), static_cast<int>(position.y)});
    qlCAudioManagerKV::GetInstance()->PlaySound(kHintSound, false, false);
    if (qlCHints* hints = qlCHints::FindOnScreen())
        hints->StartRecharge();
}

} // namespace HV50
