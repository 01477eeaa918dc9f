#pragma once

#include "game/framework/qlISpriteBase.h"
#include "game/framework/qlV3d.h"

#include <memory>

namespace HV50
{

class TFxSprite;
class qlIFxAnimTask;
class qlISprite;

// A sprite that runs a Lua particle effect.
class qlIFxSprite : public qlISpriteBase
{
public:
    virtual std::shared_ptr<TFxSprite>& GetEngineSprite() = 0;
    // The particle script has called Done.
    virtual bool IsDone() = 0;
    // Runs the effect's script again from its start.
    virtual void Restart() = 0;
    virtual std::shared_ptr<qlIFxAnimTask> GetAnimTask() = 0;
    virtual qlV3d GetDrawOffset() = 0;
    virtual void SetDrawOffset(qlV3d* offset) = 0;
    // The effect sprite's own position, from which the emitter position follows each draw.
    virtual qlV3d GetLocus() = 0;
    virtual void SetLocus(qlV3d* locus) = 0;
    // The effect as a sprite of the scene graph, for a parent sprite's AddChild and RemoveChild.
    // Every view of one effect stands for the same engine sprite.
    virtual std::shared_ptr<qlISprite> AsSprite() = 0;
};

} // namespace HV50
