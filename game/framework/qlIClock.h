#pragma once

#include <memory>

namespace HV50
{

class TClock;

// An engine clock handed between tasks and sprites.
class qlIClock
{
public:
    virtual std::shared_ptr<TClock>& GetEngineClock() = 0;
    virtual ~qlIClock() = default;
};

} // namespace HV50
