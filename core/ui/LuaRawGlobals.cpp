#include "core/ui/LuaRawGlobals.h"

#include <lua.hpp>

namespace HV50
{

void GetGlobalRaw(lua_State* state, const char* name)
{
    lua_pushstring(state, name);
    lua_rawget(state, LUA_GLOBALSINDEX);
}

void SetGlobalRaw(lua_State* state, const char* name)
{
    lua_pushstring(state, name);
    lua_insert(state, -2);
    lua_rawset(state, LUA_GLOBALSINDEX);
}

} // namespace HV50
