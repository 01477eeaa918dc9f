#pragma once

#include "core/ui/TScriptLimits.h"

#include <cstdint>

namespace HV50
{

// The clock script calls are timed by, for the life of the object: each look finds it a second
// later, so that a script call that does not return is stopped at its tenth look.
class SteppingScriptClock
{
public:
    SteppingScriptClock() { TScriptLimits::SetClock(&SecondLater); }
    ~SteppingScriptClock() { TScriptLimits::SetClock(nullptr); }
    SteppingScriptClock(const SteppingScriptClock&) = delete;
    SteppingScriptClock& operator=(const SteppingScriptClock&) = delete;

private:
    static std::int64_t SecondLater()
    {
        static std::int64_t now = 0;
        return now += 1000;
    }
};

} // namespace HV50
