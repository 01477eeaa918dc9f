#pragma once

#include "core/ui/TScriptLimits.h"

#include <atomic>
#include <cstdint>

namespace HV50
{

// The clock script calls are timed by, for the life of the object. The script limits' watcher
// reads it from its own thread, and each of its looks finds it eleven seconds later, so that a
// script call that does not return is stopped at its second look.
class SteppingScriptClock
{
public:
    SteppingScriptClock() { TScriptLimits::SetClock(&NextLook); }
    ~SteppingScriptClock() { TScriptLimits::SetClock(nullptr); }
    SteppingScriptClock(const SteppingScriptClock&) = delete;
    SteppingScriptClock& operator=(const SteppingScriptClock&) = delete;

private:
    static std::int64_t NextLook()
    {
        static std::atomic<std::int64_t> now = 0;
        return now += 11000;
    }
};

} // namespace HV50
