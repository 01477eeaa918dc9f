#pragma once

#include "game/framework/qlIBaseComponentWrapper.h"
#include "game/framework/qlIFxAnimTask.h"

namespace HV50
{

class TFxSpriteAnimTask;

// The framework's view of the one task that steps all effect sprites. The task ends when no
// effect is left and a new one is made for the next, so the binding acts on the current task.
class qlCFxAnimTaskKV : public qlIBaseComponentWrapper<TFxSpriteAnimTask>, public qlIFxAnimTask
{
public:
    explicit qlCFxAnimTaskKV(TFxSpriteAnimTask* task) : qlIBaseComponentWrapper<TFxSpriteAnimTask>(task) {}
    // Runs every effect sprite on the engine clock behind the framework clock.
    void SetClock(std::shared_ptr<qlIClock> clock) override;
};

} // namespace HV50
