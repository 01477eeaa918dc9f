#pragma once

#include <cstddef>

struct lua_State;

namespace HV50
{

// Library functions that loop in C (pattern matching, sorting) run where the script limits'
// instruction-count hook never fires. They count their steps with this object, and every few
// thousand steps give way: when the limits have armed the hook for an overdue call, it is run as
// the interpreter would run it at the script's next instruction, so the call is stopped with the
// same log line and error as a script loop. Costs a decrement per step otherwise.
//
// Plain data, so that the Lua error of a stop may unwind past it.
class TLongCallStop
{
public:
    static constexpr int StepsBetweenLooks = 4096;

    explicit TLongCallStop(lua_State* state) : m_state(state) {}

    // One step, or `count` for a step that costs as much as that many.
    void Step(std::ptrdiff_t count = 1)
    {
        m_stepsLeft -= count;
        if (m_stepsLeft <= 0)
            GiveWay();
    }

private:
    void GiveWay();

    lua_State* m_state;
    std::ptrdiff_t m_stepsLeft = StepsBetweenLooks;
};

} // namespace HV50
