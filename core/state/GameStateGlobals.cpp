#include "core/state/GameStateGlobals.h"

#include "core/state/TGameState.h"

#include <lua.hpp>

namespace HV50
{

namespace
{

TString ArgumentText(lua_State* state, int index)
{
    const char* text = lua_tostring(state, index);
    return text ? TString(text) : TString();
}

int LuaGetState(lua_State* state)
{
    const TGameState* store = TGameState::Instance();
    const TString value = store ? store->GetState(ArgumentText(state, 1)) : TString();
    lua_pushstring(state, value.c_str());
    return 1;
}

int LuaSetState(lua_State* state)
{
    if (TGameState* store = TGameState::Instance())
        store->SetState(ArgumentText(state, 1), ArgumentText(state, 2));
    return 0;
}

template <bool (TGameState::*Question)() const> int LuaQuestion(lua_State* state)
{
    const TGameState* store = TGameState::Instance();
    lua_pushboolean(state, store && (store->*Question)());
    return 1;
}

} // namespace

void RegisterGameStateGlobals(lua_State* state)
{
    lua_register(state, "GetState", &LuaGetState);
    lua_register(state, "_SetState", &LuaSetState);
    lua_register(state, "QueryMuteGame", &LuaQuestion<&TGameState::QueryMuteGame>);
    lua_register(state, "QueryRestartMode", &LuaQuestion<&TGameState::QueryRestartMode>);
    lua_register(state, "QueryJumpToMenu", &LuaQuestion<&TGameState::QueryJumpToMenu>);
}

} // namespace HV50
