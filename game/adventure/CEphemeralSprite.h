#pragma once

#include "game/framework/qlPoint.h"

#include <cstdint>
#include <memory>

namespace HV50
{

class qlIClock;
class qlIFxSprite;
class qlISprite;

// A particle effect shown on a layer at a point for a fixed lifetime, then taken away and rewound,
// ready to be started again. The owner starts it as often as needed and updates it every frame.
class CEphemeralSprite
{
public:
    // The effect runs on clock from now on.
    CEphemeralSprite(std::shared_ptr<qlIFxSprite> effect, std::shared_ptr<qlISprite> layer,
                     std::shared_ptr<qlIClock> clock);

    // Stops the effect once its lifetime is over.
    virtual void Update();
    virtual ~CEphemeralSprite() = default;

    CEphemeralSprite(const CEphemeralSprite&) = delete;
    CEphemeralSprite& operator=(const CEphemeralSprite&) = delete;

    // Shows the effect at point; a running effect starts over.
    void Start(const qlPoint& point);
    void Stop();
    bool IsRunning() const { return m_running; }
    std::uint32_t GetLifetime() const { return m_lifetime; }

protected:
    // Milliseconds since the last start, correct across the 32-bit wrap of the platform time.
    std::uint32_t Age(std::uint32_t now) const { return now - m_startTime; }
    const std::shared_ptr<qlISprite>& GetLayer() const { return m_layer; }
    void SetLifetime(std::uint32_t lifetime) { m_lifetime = lifetime; }

private:
    std::uint32_t m_lifetime = 2000;
    std::shared_ptr<qlIFxSprite> m_effect;
    std::uint32_t m_startTime = 0;
    // Kept apart from the start time: a start at platform time 0 runs too.
    bool m_running = false;
    std::shared_ptr<qlISprite> m_layer;
};

} // namespace HV50
