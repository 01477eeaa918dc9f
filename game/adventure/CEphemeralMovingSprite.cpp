/*
 * Eases a layer towards a target on top of the timed effect of its base class. SetTarget must
 * follow each Start, because it also sets the time from which the first step is measured. Update
 * then moves the layer and does the lifetime check itself instead of calling the base Update.
 */
#include "game/adventure/CEphemeralMovingSprite.h"

#include "game/adventure/PlatformTime.h"
#include "game/framework/qlISprite.h"

#include <utility>

namespace HV50
{

namespace
{

constexpr std::uint32_t kMovingLifetime = 1400;
constexpr float kApproachPerSecond = 1.5f;

float Lerp(float from, float to, float f)
{
    return from + (to - from) * f;
}

} // namespace

CEphemeralMovingSprite::CEphemeralMovingSprite(std::shared_ptr<qlIFxSprite> effect,
                                               std::shared_ptr<qlISprite> layer,
                                               std::shared_ptr<qlIClock> clock)
    : CEphemeralSprite(std::move(effect), std::move(layer), std::move(clock))
{
    SetLifetime(kMovingLifetime);
}

void CEphemeralMovingSprite::Update()
{
    if (!IsRunning())
    {
        return;
    }
    const std::uint32_t now = PlatformNow();
    // The step is a share of the distance still left, so the layer slows down as it nears the
    // target: 16 ms give 0.024, which moves x from 100 to 102.4 for a target of 200.
    const float f = static_cast<float>(now - m_lastTime) / 1000.0f * kApproachPerSecond;
    m_lastTime = now;
    if (const std::shared_ptr<qlISprite>& layer = GetLayer())
    {
        const qlV3d p = layer->GetPosition();
        qlV3d next(Lerp(p.x, m_target.x, f), Lerp(p.y, m_target.y, f), Lerp(p.z, m_target.z, f));
        layer->SetPosition(&next);
    }
    if (Age(now) >= GetLifetime())
    {
        Stop();
        m_lastTime = 0;
    }
}

void CEphemeralMovingSprite::SetTarget(const qlPoint& point)
{
    m_target = qlV3d(static_cast<float>(point.x), static_cast<float>(point.y), 1.0f);
    m_lastTime = PlatformNow();
}

} // namespace HV50
