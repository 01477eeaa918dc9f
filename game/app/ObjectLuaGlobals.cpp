#include "game/app/ObjectLuaGlobals.h"

#include "core/ui/LuaRawGlobals.h"
#include "game/app/WindowLuaGlobals.h"

#include <lua.hpp>

namespace HV50
{

ObjectLuaGlobals::ObjectLuaGlobals(void* object, std::initializer_list<TGlobal> globals)
    : m_object(object), m_state(WindowScriptState()), m_globals(globals)
{
    if (!m_state)
        return;
    for (const TGlobal& global : m_globals)
    {
        lua_pushlightuserdata(m_state, m_object);
        lua_pushcclosure(m_state, global.thunk, 1);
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
}

} // namespace HV50
