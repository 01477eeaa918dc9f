#include "game/app/ObjectLuaGlobals.h"

#include "core/ui/TScript.h"
#include "core/ui/TWindowManager.h"
#include "core/ui/TWindowScript.h"

#include <lua.hpp>

namespace HV50
{

ObjectLuaGlobals::ObjectLuaGlobals(void* object, std::initializer_list<TGlobal> globals)
    : m_object(object), m_globals(globals)
{
    TWindowManager* windows = TWindowManager::Instance();
    TWindowScript* script = windows ? windows->GetWindowScript() : nullptr;
    if (!script)
        return;
    m_state = TScript::MainStateOf(script->GetState());
    for (const TGlobal& global : m_globals)
    {
        lua_pushlightuserdata(m_state, m_object);
        lua_pushcclosure(m_state, global.thunk, 1);
        lua_setfield(m_state, LUA_GLOBALSINDEX, global.name);
    }
}

ObjectLuaGlobals::~ObjectLuaGlobals()
{
    // The state may have gone with the window script before the object.
    TWindowManager* windows = TWindowManager::Instance();
    TWindowScript* script = windows ? windows->GetWindowScript() : nullptr;
    if (!m_state || !script || TScript::MainStateOf(script->GetState()) != m_state)
        return;
    for (const TGlobal& global : m_globals)
    {
        lua_getfield(m_state, LUA_GLOBALSINDEX, global.name);
        bool mine = false;
        if (lua_iscfunction(m_state, -1) && lua_getupvalue(m_state, -1, 1))
        {
            mine = lua_touserdata(m_state, -1) == m_object;
            lua_pop(m_state, 1);
        }
        lua_pop(m_state, 1);
        if (mine)
        {
            lua_pushnil(m_state);
            lua_setfield(m_state, LUA_GLOBALSINDEX, global.name);
        }
    }
}

} // namespace HV50
