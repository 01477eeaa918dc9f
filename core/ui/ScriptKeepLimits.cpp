#include "core/ui/ScriptKeepLimits.h"

#include "core/base/ScriptMemoryAccount.h"
#include "core/ui/BuiltInScripts.h"

#include <cstring>
#include <lua.hpp>

namespace HV50
{
namespace
{

// "<file>:<line>: " of the nearest script code up the stack that is not the built-in layer;
// nothing when there is none.
void PushScriptPosition(lua_State* state)
{
    lua_Debug frame;
    for (int level = 1; lua_getstack(state, level, &frame) != 0; ++level)
    {
        lua_getinfo(state, "Sl", &frame);
        if (frame.currentline > 0 && std::strcmp(frame.source, WindowSystemChunkName) != 0)
        {
            lua_pushfstring(state, "%s:%d: ", frame.short_src, frame.currentline);
            return;
        }
    }
    lua_pushliteral(state, "");
}

// "<name>: " of the running native function, as its caller called it; nothing when the call
// tells no name (pcall(f), a function kept in a local).
void PushRunningFunctionName(lua_State* state)
{
    lua_Debug frame;
    if (lua_getstack(state, 0, &frame) != 0 && lua_getinfo(state, "n", &frame) != 0 && frame.name != nullptr)
        lua_pushfstring(state, "%s: ", frame.name);
    else
        lua_pushliteral(state, "");
}

// Raises the message on top of the stack after the script's position and the function's name.
[[noreturn]] void RaiseFromScript(lua_State* state)
{
    PushScriptPosition(state);
    PushRunningFunctionName(state);
    lua_pushvalue(state, -3);
    lua_concat(state, 3);
    lua_error(state);
    __builtin_unreachable();
}

} // namespace

void ScriptKeepLimits::RaiseTooLarge(lua_State* state, const char* what, std::size_t size, std::size_t bound)
{
    // Sizes as Lua numbers: lua_pushfstring has no size_t format.
    lua_pushfstring(state, "%s %f bytes; the engine keeps at most %f", what, static_cast<lua_Number>(size),
                    static_cast<lua_Number>(bound));
    RaiseFromScript(state);
}

void ScriptKeepLimits::RaiseNoRoom(lua_State* state, std::size_t growth)
{
    lua_pushfstring(state, "no room for %f more bytes; scripts together may take at most %f MiB",
                    static_cast<lua_Number>(growth),
                    static_cast<lua_Number>(ScriptMemoryAccount::Budget() >> 20));
    RaiseFromScript(state);
}

} // namespace HV50
