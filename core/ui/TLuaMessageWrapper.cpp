#include "core/ui/TLuaMessageWrapper.h"

#include "core/ui/LuaMessageUserdata.h"

#include <lua.hpp>

namespace HV50
{
namespace
{

// Leaves message userdata on top of the stack and answers its message (an empty one when the
// userdata has none).
const TMessage& MessageOnTop(lua_State* state)
{
    if (const TMessage* message = ToMessage(state, -1))
        return *message;
    lua_pop(state, 1);
    PushMessage(state, new TMessage());
    static const TMessage none;
    const TMessage* pushed = ToMessage(state, -1);
    return pushed ? *pushed : none;
}

} // namespace

TLuaMessageWrapper::TLuaMessageWrapper(lua_State* state, TScriptHeldBytes kept)
    : TLuaMessageWrapper(state, MessageOnTop(state), std::move(kept))
{
}

TLuaMessageWrapper::TLuaMessageWrapper(lua_State* state, const TMessage& carried, TScriptHeldBytes kept)
    : TMessage(carried.GetType(), carried.GetName(), carried.GetSender()), m_userdata(state),
      m_kept(std::move(kept))
{
}

const void* TLuaMessageWrapper::ClassId()
{
    static const char id = 0;
    return &id;
}

TMessage* TLuaMessageWrapper::Unwrap() const
{
    lua_State* state = m_userdata.GetState();
    m_userdata.Push(state);
    TMessage* message = ToMessage(state, -1);
    lua_pop(state, 1);
    return message;
}

} // namespace HV50
