#pragma once

#include <cstddef>

struct lua_State;

namespace HV50
{

// Library functions that loop in C (pattern matching, sorting) run where the script limits'
// instruction-count hook never fires. They count their real work with this object, about a step
// per byte they look at or compare and one per call back into the script, and every few thousand
// steps give way: when the limits have armed the hook for an overdue call, it is run as the
// interpreter would run it at the script's next instruction, so the call is stopped with the same
// log line and error as a script loop. Costs a decrement per step otherwise.
//
// All of a thread's loops share one count, so that many short calls made from C (a replacement
// function that is itself a library function) give way as often as one long call.
//
// Plain data, so that the Lua error of a stop may unwind past it.
class TLongCallStop
{
public:
    static constexpr std::ptrdiff_t StepsBetweenLooks = 4096;

    explicit TLongCallStop(lua_State* state) : m_state(state) {}

    // One step, or `count` for work that costs as much as that many.
    void Step(std::ptrdiff_t count = 1)
    {
        t_stepsLeft -= count;
        if (t_stepsLeft <= 0)
            GiveWay();
    }

private:
    void GiveWay();

    static inline thread_local constinit std::ptrdiff_t t_stepsLeft = StepsBetweenLooks;
    lua_State* m_state;
};

} // namespace HV50
