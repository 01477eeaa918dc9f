#include "core/state/GameStateGlobals.h"

#include "core/state/TGameState.h"
#include "core/ui/LuaRawGlobals.h"

#include <lua.hpp>
#include <utility>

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
    // The store may be made after the window script's code ran: its globals are set raw.
    const std::pair<const char*, lua_CFunction> globals[] = {
        {"GetState", &LuaGetState},
        {"_SetState", &LuaSetState},
        {"QueryMuteGame", &LuaQuestion<&TGameState::QueryMuteGame>},
        {"QueryRestartMode", &LuaQuestion<&TGameState::QueryRestartMode>},
        {"QueryJumpToMenu", &LuaQuestion<&TGameState::QueryJumpToMenu>},
    };
    for (const auto& [name, function] : globals)
    {
        lua_pushcfunction(state, function);
        SetGlobalRaw(state, name);
    }
}

} // namespace HV50
