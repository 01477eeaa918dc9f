#pragma once

#include "core/base/ScriptMemoryAccount.h"
#include "core/ui/TLuaMessage.h"
#include "core/ui/TMessage.h"

struct lua_State;

namespace HV50
{

// A message made in Lua on its way through the engine. It copies type, name and sender from the
// message userdata and keeps the userdata itself, so that the script receives back the very
// value it posted.
class TLuaMessageWrapper : public TMessage
{
public:
    // Takes the value on top of the stack and pops it. A value that is not message userdata is
    // replaced by a new empty message of type kGeneric, so a wrong value still travels as a message.
    // The kept bytes (a posting script's, see ScriptMemoryAccount) are given back when it goes.
    explicit TLuaMessageWrapper(lua_State* state, TScriptHeldBytes kept = {});

    static const void* ClassId();
    const char* GetClassName() const override { return "TLuaMessageWrapper"; }
    bool IsKindOf(const void* classId) const override
    {
        return classId == ClassId() || TMessage::IsKindOf(classId);
    }

    // Pushes the kept userdata onto a stack of the same Lua state.
    void PushUserdata(lua_State* state) const { m_userdata.Push(state); }
    // The message the userdata carries, for receivers that want the script's own object.
    TMessage* Unwrap() const;

private:
    TLuaMessageWrapper(lua_State* state, const TMessage& carried, TScriptHeldBytes kept);

    TLuaMessage m_userdata;
    TScriptHeldBytes m_kept;
};

} // namespace HV50
