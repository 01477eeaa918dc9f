/*
 * Gives the framework a clock object over an engine clock. The clock is shared, so it lives at
 * least as long as this binding holds it.
 */
#pragma once

#include "game/framework/qlIBaseComponentRefWrapper.h"
#include "game/framework/qlIClock.h"

namespace HV50
{

// One share of an engine clock.
class qlCClockKV : public qlIBaseComponentRefWrapper<std::shared_ptr<TClock>>, public qlIClock
{
public:
    explicit qlCClockKV(std::shared_ptr<TClock> clock)
        : qlIBaseComponentRefWrapper<std::shared_ptr<TClock>>(std::move(clock))
    {
    }

    // Answers a reference to the held share itself, so assigning through it changes which clock
    // this binding holds.
    std::shared_ptr<TClock>& GetEngineClock() override { return m_component; }
};

} // namespace HV50
