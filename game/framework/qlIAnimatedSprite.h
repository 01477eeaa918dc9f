#pragma once

#include "game/framework/qlV3d.h"

#include <memory>

namespace HV50
{

class qlIAnimatedTexture;
class qlIClock;
class qlIDrawSpec;
class qlITexture;

// A sprite that plays frame animations.
class qlIAnimatedSprite
{
public:
    virtual std::shared_ptr<qlIAnimatedTexture> GetAnimatedTexture() = 0;
    virtual std::shared_ptr<qlITexture> GetTexture() = 0;
    virtual qlV3d GetPosition() = 0;
    virtual void SetPosition(qlV3d* position) = 0;
    virtual void SetClock(std::shared_ptr<qlIClock> clock) = 0;
    // True while the sprite or any descendant still runs an animation.
    virtual bool IsAnimating() = 0;
    virtual void StopAnimation() = 0;
    // Plays the timeline "main".
    virtual void PlayAnimation() = 0;
    virtual void Draw() = 0;
    // The sprite shows the texture from its frame 0.
    virtual void SetTexture(std::shared_ptr<qlIAnimatedTexture>& texture) = 0;
    virtual std::shared_ptr<qlIDrawSpec> GetDrawSpec() = 0;
    virtual ~qlIAnimatedSprite() = default;
};

} // namespace HV50
