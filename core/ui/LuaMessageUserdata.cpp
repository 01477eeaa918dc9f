#include "core/ui/LuaMessageUserdata.h"

#include "core/base/Log.h"
#include "core/base/ScriptMemoryAccount.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/TMessage.h"

#include <lua.hpp>
#include <memory>
#include <new>
#include <string_view>

namespace HV50
{
namespace
{

const char* const MetatableName = "kvMessageMetatable";

// A message userdata's block: the message it owns, whose bytes are on the scripts' memory account
// while it lives.
struct TMessageSlot
{
    TMessage* message;
    TScriptHeldBytes kept;
};

// The slot of a userdata that carries the message metatable; null for any other value.
TMessageSlot* MessageSlot(lua_State* state, int index)
{
    void* data = lua_touserdata(state, index);
    if (!data || lua_islightuserdata(state, index) || !lua_getmetatable(state, index))
        return nullptr;
    lua_getfield(state, LUA_REGISTRYINDEX, MetatableName);
    const bool ours = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return ours ? static_cast<TMessageSlot*>(data) : nullptr;
}

int CollectMessage(lua_State* state)
{
    if (TMessageSlot* slot = MessageSlot(state, 1))
    {
        delete slot->message;
        slot->message = nullptr;
        slot->kept = TScriptHeldBytes();
    }
    return 0;
}

int IndexMessage(lua_State* state)
{
    const TMessageSlot* slot = MessageSlot(state, 1);
    if (!slot || !slot->message)
        return 0;
    const std::string_view key = lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : "";
    const TMessage& message = *slot->message;
    if (key == "type")
        lua_pushnumber(state, message.GetType());
    else if (key == "name")
        lua_pushstring(state, message.GetName().c_str());
    else
        lua_pushnil(state);
    return 1;
}

// Pushes the metatable, creating it in the registry the first time. Scripts do not see it
// (getmetatable gives false): a finalizer a script put there would run with no limit on it.
void PushMetatable(lua_State* state)
{
    if (!luaL_newmetatable(state, MetatableName))
        return;
    lua_pushcfunction(state, CollectMessage);
    lua_setfield(state, -2, "__gc");
    lua_pushcfunction(state, &LuaBinding::Counted<&IndexMessage>);
    lua_setfield(state, -2, "__index");
    lua_pushboolean(state, 0);
    lua_setfield(state, -2, "__metatable");
}

} // namespace

void RegisterMessageMetatable(lua_State* state)
{
    PushMetatable(state);
    lua_pop(state, 1);
}

void PushMessage(lua_State* state, TMessage* message)
{
    // Deleted when Lua raises an error before the userdata took it.
    std::unique_ptr<TMessage> owned(message);
    // Lua frees the block without a destructor: the collector gives the bytes back first.
    auto* slot = static_cast<TMessageSlot*>(lua_newuserdata(state, sizeof(TMessageSlot)));
    new (slot) TMessageSlot{nullptr, TScriptHeldBytes()};
    PushMetatable(state);
    lua_setmetatable(state, -2);
    if (!owned)
        return;
    slot->kept = TScriptHeldBytes::TakeForCaller(sizeof(TMessage) +
                                                 static_cast<std::size_t>(owned->GetName().ByteLength()));
    if (!slot->kept.IsEmpty())
        slot->message = owned.release();
}

TMessage* ToMessage(lua_State* state, int index)
{
    if (lua_isnil(state, index))
        return nullptr;
    const TMessageSlot* slot = MessageSlot(state, index);
    if (!slot)
    {
        Log(TString::Printf("ToMessage: a %s is not a message", luaL_typename(state, index)));
        return nullptr;
    }
    return slot->message;
}

} // namespace HV50
