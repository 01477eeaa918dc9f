#include "core/ui/TLuaMessageWrapper.h"

#include "core/ui/LuaMessageUserdata.h"

#include <lua.hpp>

namespace HV50
{
namespace
{

// Leaves message userdata on top of the stack and answers its message.
const TMessage& MessageOnTop(lua_State* state)
{
    if (const TMessage* message = ToMessage(state, -1))
        return *message;
    lua_pop(state, 1);
    auto* empty = new TMessage();
    PushMessage(state, empty);
    return *empty;
}

} // namespace

TLuaMessageWrapper::TLuaMessageWrapper(lua_State* state) : TLuaMessageWrapper(state, MessageOnTop(state)) {}

TLuaMessageWrapper::TLuaMessageWrapper(lua_State* state, const TMessage& carried)
    : TMessage(carried.GetType(), carried.GetName(), carried.GetSender()), m_userdata(state)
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
