#pragma once

#include "game/adventure/CEphemeralSprite.h"
#include "game/framework/qlV3d.h"

namespace HV50
{

// An effect whose layer eases towards a target while it lives (1400 ms): the hint trail.
class CEphemeralMovingSprite : public CEphemeralSprite
{
public:
    CEphemeralMovingSprite(std::shared_ptr<qlIFxSprite> effect, std::shared_ptr<qlISprite> layer,
                           std::shared_ptr<qlIClock> clock);

    // Moves the layer 1.5 times the elapsed seconds of the way to the target, then stops the
    // effect once its lifetime is over.
    void Update() override;

    // After Start: the layer flies to point from now on.
    void SetTarget(const qlPoint& point);
    const qlV3d& GetTarget() const { return m_target; }

private:
    std::uint32_t m_lastTime = 0;
    qlV3d m_target;
};

} // namespace HV50
