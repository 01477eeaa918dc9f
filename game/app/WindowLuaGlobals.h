#pragma once

struct lua_State;

namespace HV50
{

// The window script's main Lua state, where dialog windows publish their functions; null while
// there is no window script.
lua_State* WindowScriptState();

// Sets the global to nil, but only while it is still bound to the object: a newer window of the
// same kind may have taken the name over.
void ClearWindowGlobal(const char* name, const void* object);
// The same in the given state.
void ClearGlobalBoundTo(lua_State* state, const char* name, const void* object);

} // namespace HV50
