/*
 * Finds the Lua state that dialog windows publish their functions in, and takes a published name
 * back once its window is done with it.
 */
#include "game/app/WindowLuaGlobals.h"

#include "core/ui/LuaRawGlobals.h"
#include "core/ui/TScript.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"

#include <lua.hpp>

namespace HV50
{

lua_State* WindowScriptState()
{
    TWindowManager* windows = TWindowManager::Instance();
    TWindowScript* script = windows ? windows->GetWindowScript() : nullptr;
    return script ? TScript::MainStateOf(script->GetState()) : nullptr;
}

void ClearWindowGlobal(const char* name, const void* object)
{
    if (lua_State* state = WindowScriptState())
        ClearGlobalBoundTo(state, name, object);
}

void ClearGlobalBoundTo(lua_State* state, const char* name, const void* object)
{
    GetGlobalRaw(state, name);
    bool bound = false;
    // A function's owner is read from the first upvalue of its C closure. lua_getupvalue pushes a
    // value only when there is one, so the extra pop belongs inside this branch.
    if (lua_iscfunction(state, -1) && lua_getupvalue(state, -1, 1))
    {
        bound = lua_touserdata(state, -1) == object;
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    if (!bound)
        return;
    lua_pushnil(state);
    SetGlobalRaw(state, name);
}

} // namespace HV50
