/*
 * Hands a framework clock to the task that steps the effect sprites, looking that task up afresh
 * on each call.
 */
#include "game/framework/qlCFxAnimTaskKV.h"

#include "core/base/Log.h"
#include "game/app/TFxSpriteAnimTask.h"
#include "game/framework/qlIClock.h"

namespace HV50
{

void qlCFxAnimTaskKV::SetClock(std::shared_ptr<qlIClock> clock)
{
    // The pointer from construction may belong to a task that has ended, so it is replaced before
    // use. With no task there is nothing to set, and the call ends without a log line.
    m_component = TFxSpriteAnimTask::GetInstance();
    if (m_component == nullptr)
        return;
    if (!clock)
    {
        Log("qlCFxAnimTaskKV::SetClock: no clock given");
        return;
    }
    m_component->SetClock(clock->GetEngineClock());
}

} // namespace HV50
