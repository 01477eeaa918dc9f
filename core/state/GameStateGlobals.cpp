#include "core/state/GameStateGlobals.h"

#include "core/state/TGameState.h"
#include "core/ui/LuaRawGlobals.h"
#include "core/ui/ScriptKeepLimits.h"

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

// The length of the argument as text; 0 when it is no text.
std::size_t TextBytes(lua_State* state, int index)
{
    std::size_t length = 0;
    lua_tolstring(state, index, &length);
    return length;
}

// A value past a bound fails the call and leaves the store as it was.
int LuaSetState(lua_State* state)
{
    TGameState* store = TGameState::Instance();
    if (!store)
        return 0;
    const std::size_t valueBytes = TextBytes(state, 1) + TextBytes(state, 2);
    if (valueBytes > ScriptKeepLimits::StateValueBytes)
        ScriptKeepLimits::RaiseTooLarge(state, "a value with its key of", valueBytes,
                                        ScriptKeepLimits::StateValueBytes);
    std::size_t heldBytes = 0;
    {
        const TString key = ArgumentText(state, 1);
        const TString value = ArgumentText(state, 2);
        heldBytes = store->HeldBytesWith(key, value);
        if (heldBytes <= ScriptKeepLimits::StateBytes)
        {
            store->SetState(key, value);
            return 0;
        }
    }
    ScriptKeepLimits::RaiseTooLarge(state, "the game state would then hold", heldBytes,
                                    ScriptKeepLimits::StateBytes);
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
