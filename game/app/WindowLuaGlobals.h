#pragma once

#include "core/ui/LuaBinding.h"

struct lua_State;

namespace HV50
{

// The window script's main Lua state, where dialog windows publish their functions; null while
// there is no window script.
lua_State* WindowScriptState();

// Stores the member operation of the window as the global name of the window script's state.
template <auto Operation>
void BindWindowGlobal(const char* name, typename LuaBinding::TThunk<Operation>::TObject* window)
{
    if (lua_State* state = WindowScriptState())
        LuaBinding::BindOperation<Operation>(state, name, window);
}

// Sets the global to nil, but only while it is still bound to the object: a newer window of the
// same kind may have taken the name over.
void ClearWindowGlobal(const char* name, const void* object);
// The same in the given state.
void ClearGlobalBoundTo(lua_State* state, const char* name, const void* object);

} // namespace HV50
