#include "core/ui/TLongCallStop.h"

#include <lua.hpp>

namespace HV50
{

void TLongCallStop::GiveWay()
{
    t_stepsLeft = StepsBetweenLooks;
    const lua_Hook hook = lua_gethook(m_state);
    if (!hook || !(lua_gethookmask(m_state) & LUA_MASKCOUNT))
        return;
    // The hook reports the script line that called in: the nearest Lua function up the stack
    // (the C function itself when none is).
    lua_Debug where{};
    lua_Debug caller{};
    lua_getstack(m_state, 0, &where);
    for (int level = 1; lua_getstack(m_state, level, &caller); ++level)
        if (lua_getinfo(m_state, "S", &caller) && caller.what[0] != 'C')
        {
            where = caller;
            break;
        }
    where.event = LUA_HOOKCOUNT;
    hook(m_state, &where);
}

} // namespace HV50
