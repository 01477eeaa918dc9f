#pragma once

#include "core/ui/TAnimTask.h"
#include "game/framework/qlIAnimTask.h"
#include "game/framework/qlIBaseComponentWrapper.h"

namespace HV50
{

// A view of a window's animation task (owned by the window).
class qlCAnimTaskKV : public qlIBaseComponentWrapper<TAnimTask>, public qlIAnimTask
{
public:
    explicit qlCAnimTaskKV(TAnimTask* task) : qlIBaseComponentWrapper<TAnimTask>(task) {}

    // Null without a task.
    std::shared_ptr<qlIClock> GetClock() override;
};

} // namespace HV50
