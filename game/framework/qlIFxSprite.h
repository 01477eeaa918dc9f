#pragma once

#include "game/framework/qlISpriteBase.h"
#include "game/framework/qlV3d.h"

#include <memory>

namespace HV50
{

class TFxSprite;
class qlIFxAnimTask;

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
};

} // namespace HV50
