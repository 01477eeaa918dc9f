/*
 * Wraps the clock of a window's animation task in a new view at each call, or logs and answers
 * null.
 */
#include "game/framework/qlCAnimTaskKV.h"

#include "core/base/Log.h"
#include "game/framework/qlCClockKV.h"

namespace HV50
{

std::shared_ptr<qlIClock> qlCAnimTaskKV::GetClock()
{
    if (!m_component)
    {
        Log("qlCAnimTaskKV::GetClock: the window has no animation task");
        return nullptr;
    }
    return std::make_shared<qlCClockKV>(m_component->GetClock());
}

} // namespace HV50
