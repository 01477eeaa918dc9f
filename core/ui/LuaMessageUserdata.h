#pragma once

struct lua_State;

// Messages as Lua values: a full userdata holding a pointer to a TMessage that it owns, with the
// metatable kept in the registry under "kvMessageMetatable". A script reads msg.type and msg.name;
// every other field, the sender among them, is nil.

namespace HV50
{

class TMessage;

// Creates the metatable of message userdata in the registry, when it is not there yet.
void RegisterMessageMetatable(lua_State* state);

// Pushes the message as new message userdata; the userdata owns it from here on. A null message
// gives a userdata without a message, which reads no fields. The message is on the scripts'
// memory account until collected; past the budget a running script's message is not kept (the
// script is stopped, see TScriptLimits) and the userdata has none.
void PushMessage(lua_State* state, TMessage* message);

// The message of the message userdata at the index; null for nil, for a userdata whose message
// is gone, and for any value that is not message userdata (logged, so that a script passing the
// wrong value is found).
TMessage* ToMessage(lua_State* state, int index);

} // namespace HV50
