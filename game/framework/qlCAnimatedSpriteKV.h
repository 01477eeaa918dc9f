#pragma once

#include "game/framework/qlIAnimatedSprite.h"

namespace HV50
{

class TAnimatedSprite;

// An engine animated sprite, held by one share. A binding over none logs each call and answers
// nothing.
class qlCAnimatedSpriteKV : public qlIAnimatedSprite
{
public:
    explicit qlCAnimatedSpriteKV(std::shared_ptr<TAnimatedSprite> sprite) : m_sprite(std::move(sprite)) {}

    // A new engine animated sprite on the layer.
    static std::shared_ptr<qlCAnimatedSpriteKV> Create(int layer);

    std::shared_ptr<qlIAnimatedTexture> GetAnimatedTexture() override;
    std::shared_ptr<qlITexture> GetTexture() override;
    qlV3d GetPosition() override;
    void SetPosition(qlV3d* position) override;
    // Null runs the animation on the platform timer.
    void SetClock(std::shared_ptr<qlIClock> clock) override;
    bool IsAnimating() override;
    void StopAnimation() override;
    void PlayAnimation() override;
    void Draw() override;
    void SetTexture(std::shared_ptr<qlIAnimatedTexture>& texture) override;
    std::shared_ptr<qlIDrawSpec> GetDrawSpec() override;

    const std::shared_ptr<TAnimatedSprite>& GetEngineSprite() const { return m_sprite; }

private:
    // The sprite, or null after a log line naming the operation.
    TAnimatedSprite* Held(const char* operation) const;

    std::shared_ptr<TAnimatedSprite> m_sprite;
};

} // namespace HV50
