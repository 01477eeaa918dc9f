/*
 * Reads and writes table fields by name without running metamethods; the global versions are the
 * field versions applied to LUA_GLOBALSINDEX.
 */
#include "core/ui/LuaRawGlobals.h"

#include <lua.hpp>

namespace HV50
{
namespace
{

// The index made independent of what is pushed afterwards.
int AbsoluteIndex(lua_State* state, int index)
{
    // With five values on the stack, -2 becomes 5 - 2 + 1 = 4; pseudo-indices pass unchanged.
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(state) + index + 1 : index;
}

} // namespace

void GetGlobalRaw(lua_State* state, const char* name)
{
    GetFieldRaw(state, LUA_GLOBALSINDEX, name);
}

void SetGlobalRaw(lua_State* state, const char* name)
{
    SetFieldRaw(state, LUA_GLOBALSINDEX, name);
}

void GetFieldRaw(lua_State* state, int tableIndex, const char* name)
{
    tableIndex = AbsoluteIndex(state, tableIndex);
    lua_pushstring(state, name);
    lua_rawget(state, tableIndex);
}

void SetFieldRaw(lua_State* state, int tableIndex, const char* name)
{
    tableIndex = AbsoluteIndex(state, tableIndex);
    lua_pushstring(state, name);
    // lua_rawset takes the key from below the value, which was pushed first.
    lua_insert(state, -2);
    lua_rawset(state, tableIndex);
}

} // namespace HV50
