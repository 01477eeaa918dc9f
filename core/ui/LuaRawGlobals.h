#pragma once

struct lua_State;

namespace HV50
{

// The engine's own reads and writes of a state's globals. They are raw: a metatable a script
// gives its globals table is script code, and the engine reads and writes globals outside any
// watched or protected call, where that code would run unlimited and its errors would end the
// program.

// Pushes the global of that name.
void GetGlobalRaw(lua_State* state, const char* name);
// Pops the value on top of the stack into the global of that name.
void SetGlobalRaw(lua_State* state, const char* name);

} // namespace HV50
