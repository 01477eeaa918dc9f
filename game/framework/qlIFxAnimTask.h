#pragma once

#include <memory>

namespace HV50
{

class qlIClock;

// The one task that runs every effect sprite.
class qlIFxAnimTask
{
public:
    // Runs the effects on the clock from now on.
    virtual void SetClock(std::shared_ptr<qlIClock> clock) = 0;
    virtual ~qlIFxAnimTask() = default;
};

} // namespace HV50
