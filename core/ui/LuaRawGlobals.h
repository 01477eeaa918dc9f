#pragma once

struct lua_State;

namespace HV50
{

// The engine's own reads and writes of a state's globals and of the script tables it keeps its
// data in (gAnimData and the like). They are raw: a metatable a script gives such a table is
// script code, and the engine reads and writes them outside any watched or protected call, where
// that code would run unlimited and its errors would end the program.

// Pushes the global of that name.
void GetGlobalRaw(lua_State* state, const char* name);
// Pops the value on top of the stack into the global of that name.
void SetGlobalRaw(lua_State* state, const char* name);

// Pushes table[name] for the table at the index.
void GetFieldRaw(lua_State* state, int tableIndex, const char* name);
// Pops the value on top of the stack into table[name] for the table at the index.
void SetFieldRaw(lua_State* state, int tableIndex, const char* name);

} // namespace HV50
