#include "game/app/ObjectLuaGlobals.h"

#include "core/ui/LuaRawGlobals.h"
#include "game/app/WindowLuaGlobals.h"

#include <lua.hpp>

namespace HV50
{

namespace
{

// The upvalues of a function made for the object: the object (nil once it has gone), the
// operation bound to it, and the global's name for the error.
constexpr int kObject = 1;
constexpr int kOperation = 2;
constexpr int kName = 3;

} // namespace

ObjectLuaGlobals::ObjectLuaGlobals(void* object, std::initializer_list<TGlobal> globals)
    : m_object(object), m_state(WindowScriptState()), m_globals(globals)
{
    if (!m_state)
        return;
    for (const TGlobal& global : m_globals)
    {
        lua_pushlightuserdata(m_state, m_object);
        lua_pushvalue(m_state, -1);
        lua_pushcclosure(m_state, global.thunk, 1);
        lua_pushstring(m_state, global.name);
        lua_pushcclosure(m_state, &CallWhileObjectLives, 3);
        lua_pushvalue(m_state, -1);
        m_functions.push_back(luaL_ref(m_state, LUA_REGISTRYINDEX));
        SetGlobalRaw(m_state, global.name);
    }
}

ObjectLuaGlobals::~ObjectLuaGlobals()
{
    // The state may have gone with the window script before the object.
    if (!m_state || WindowScriptState() != m_state)
        return;
    for (const TGlobal& global : m_globals)
        ClearWindowGlobal(global.name, m_object);
    for (const int function : m_functions)
    {
        lua_rawgeti(m_state, LUA_REGISTRYINDEX, function);
        lua_pushnil(m_state);
        lua_setupvalue(m_state, -2, kObject);
        lua_pop(m_state, 1);
        luaL_unref(m_state, LUA_REGISTRYINDEX, function);
    }
}

int ObjectLuaGlobals::CallWhileObjectLives(lua_State* state)
{
    if (lua_isnil(state, lua_upvalueindex(kObject)))
        return luaL_error(state, "%s: its window has been destroyed",
                          lua_tostring(state, lua_upvalueindex(kName)));
    lua_pushvalue(state, lua_upvalueindex(kOperation));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

} // namespace HV50
