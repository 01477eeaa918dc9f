#pragma once

#include <memory>

namespace HV50
{

class qlIClock;

// A window's periodic animation task.
class qlIAnimTask
{
public:
    // Empty when the task runs on the platform timer.
    virtual std::shared_ptr<qlIClock> GetClock() = 0;
    virtual ~qlIAnimTask() = default;
};

} // namespace HV50
