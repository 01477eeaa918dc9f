#pragma once

struct lua_State;

namespace HV50
{

// Replaces the key on top of the stack with table[key] for the table at tableIndex (metatables
// apply). An error raised by a metamethod is logged ("Lua error: ...") and gives nil, so engine
// code reading a description never unwinds.
void GetFieldProtected(lua_State* state, int tableIndex);

} // namespace HV50
