/*
 * Anchors Lua values in the registry under the wrapper's address, so each wrapper owns exactly one
 * entry and copies never share one.
 */
#include "core/ui/TLuaObjectWrapper.h"

#include "core/ui/TScript.h"
#include "core/ui/TScriptLimits.h"

#include <lua.hpp>

namespace HV50
{

// Anchoring is the engine's work, which a script at its memory cap does not make fail.
TLuaObjectWrapper::TLuaObjectWrapper(lua_State* state) : m_state(TScript::MainStateOf(state))
{
    const TScriptLimits::TEngineWork work(TScriptLimits::Of(state));
    lua_pushlightuserdata(state, this);
    // The table store needs the key below the value, so the key is moved under the value that was
    // already on top.
    lua_insert(state, -2);
    lua_settable(state, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::TLuaObjectWrapper(const TLuaObjectWrapper& other) : m_state(other.m_state)
{
    const TScriptLimits::TEngineWork work(TScriptLimits::Of(m_state));
    lua_pushlightuserdata(m_state, this);
    other.Push(m_state);
    lua_settable(m_state, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::~TLuaObjectWrapper()
{
    lua_pushlightuserdata(m_state, this);
    // Storing nil removes the entry, after which this wrapper no longer keeps the value from the
    // collector.
    lua_pushnil(m_state);
    lua_settable(m_state, LUA_REGISTRYINDEX);
}

void TLuaObjectWrapper::Push(lua_State* state) const
{
    lua_pushlightuserdata(state, const_cast<TLuaObjectWrapper*>(this));
    lua_gettable(state, LUA_REGISTRYINDEX);
}

} // namespace HV50
