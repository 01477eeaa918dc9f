/*
 * Runs a particle effect on a layer for a limited time. Start stamps the time, hangs the effect on
 * the layer and places the layer; Update compares the age with the lifetime and calls Stop, which
 * detaches and rewinds the effect. Either sprite may be null, and the timing still runs.
 */
#include "game/adventure/CEphemeralSprite.h"

#include "game/adventure/PlatformTime.h"
#include "game/framework/qlIFxAnimTask.h"
#include "game/framework/qlIFxSprite.h"
#include "game/framework/qlISprite.h"

#include <utility>

namespace HV50
{

CEphemeralSprite::CEphemeralSprite(std::shared_ptr<qlIFxSprite> effect, std::shared_ptr<qlISprite> layer,
                                   std::shared_ptr<qlIClock> clock)
    : m_effect(std::move(effect)), m_layer(std::move(layer))
{
    if (const std::shared_ptr<qlIFxAnimTask> task = m_effect ? m_effect->GetAnimTask() : nullptr)
    {
        task->SetClock(std::move(clock));
    }
}

void CEphemeralSprite::Update()
{
    if (m_running && Age(PlatformNow()) >= m_lifetime)
    {
        Stop();
    }
}

void CEphemeralSprite::Start(const qlPoint& point)
{
    m_startTime = PlatformNow();
    m_running = true;
    if (m_effect)
    {
        // The emitter stays at the effect's own origin; the layer carries the position, so moving
        // the layer moves the effect.
        qlV3d emitter(0.0f, 0.0f, 1.0f);
        m_effect->SetLocus(&emitter);
    }
    if (m_layer)
    {
        if (m_effect)
        {
            m_layer->AddChild(m_effect->AsSprite());
        }
        qlV3d position(static_cast<float>(point.x), static_cast<float>(point.y), 1.0f);
        m_layer->SetPosition(&position);
    }
}

void CEphemeralSprite::Stop()
{
    if (m_layer && m_effect)
    {
        m_layer->RemoveChild(m_effect->AsSprite());
    }
    m_startTime = 0;
    m_running = false;
    if (m_effect)
    {
        m_effect->Restart();
    }
}

} // namespace HV50
