/*
 * Runs a table read inside a watched call, so that an error in a metamethod becomes a log line and
 * a nil in the key's place.
 */
#include "core/ui/LuaProtectedLookup.h"

#include "core/base/Log.h"
#include "core/ui/TScriptLimits.h"

#include <lua.hpp>

namespace HV50
{
namespace
{

int GetField(lua_State* state)
{
    lua_gettable(state, 1);
    return 1;
}

} // namespace

void GetFieldProtected(lua_State* state, int tableIndex)
{
    if (tableIndex < 0 && tableIndex > LUA_REGISTRYINDEX)
        tableIndex = lua_gettop(state) + tableIndex + 1;
    lua_pushcfunction(state, GetField);
    lua_pushvalue(state, tableIndex);
    // The function and the table now lie above the key, which puts it at -3.
    lua_pushvalue(state, -3);
    // A metamethod is script code: it is watched as a script call is.
    if (TScriptLimits::CallWatched(state, 2, 1, 0) != 0)
    {
        Log(TString::Printf("Lua error: %s",
                            lua_isstring(state, -1) ? lua_tostring(state, -1) : "(no message)"));
        lua_pop(state, 1);
        lua_pushnil(state);
    }
    // Takes the original key from under the result.
    lua_remove(state, -2);
}

} // namespace HV50
