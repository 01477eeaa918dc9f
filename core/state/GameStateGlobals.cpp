#include "core/state/GameStateGlobals.h"

#include "core/base/ScriptMemoryAccount.h"
#include "core/state/TGameState.h"
#include "core/ui/LuaBinding.h"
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

// A value past the bound, or a write whose growth of the store the scripts' memory account has
// no room for, fails the call and leaves the store as it was; a write that does not grow the store
// always succeeds. What a handler keeps of it (a metrics record) is the running script's growth:
// past the budget the handler keeps nothing and the script is stopped (TScriptLimits).
int LuaSetState(lua_State* state)
{
    TGameState* store = TGameState::Instance();
    if (!store)
        return 0;
    const std::size_t valueBytes = TextBytes(state, 1) + TextBytes(state, 2);
    if (valueBytes > ScriptKeepLimits::StateValueBytes)
        ScriptKeepLimits::RaiseTooLarge(state, "a value with its key of", valueBytes,
                                        ScriptKeepLimits::StateValueBytes);
    std::size_t growth = 0;
    {
        const TString key = ArgumentText(state, 1);
        const TString value = ArgumentText(state, 2);
        const std::size_t heldBytes = store->HeldBytesWith(key, value);
        growth = heldBytes > store->GetHeldBytes() ? heldBytes - store->GetHeldBytes() : 0;
        if (growth == 0 || ScriptMemoryAccount::HasRoom(growth))
        {
            store->SetState(key, value);
            return 0;
        }
    }
    ScriptKeepLimits::RaiseNoRoom(state, growth);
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
        {"GetState", &LuaBinding::Counted<&LuaGetState>},
        {"_SetState", &LuaBinding::Counted<&LuaSetState>},
        {"QueryMuteGame", &LuaBinding::Counted<&LuaQuestion<&TGameState::QueryMuteGame>>},
        {"QueryRestartMode", &LuaBinding::Counted<&LuaQuestion<&TGameState::QueryRestartMode>>},
        {"QueryJumpToMenu", &LuaBinding::Counted<&LuaQuestion<&TGameState::QueryJumpToMenu>>},
    };
    for (const auto& [name, function] : globals)
    {
        lua_pushcfunction(state, function);
        SetGlobalRaw(state, name);
    }
}

} // namespace HV50
