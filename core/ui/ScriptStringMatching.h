#pragma once

struct lua_State;

namespace HV50
{

// Replaces string.find, string.match, string.gmatch and string.gsub of a state (and so the
// methods of its strings, whose metatable looks them up in the same table) with the engine's
// own: the same pattern language, results and errors as LuaJIT's, but the matching gives way to
// the script limits' stop (TPatternMatch, TLongCallStop), where LuaJIT's would run on in C
// however long a pattern backtracks. Expects the string library open.
void InstallScriptStringMatching(lua_State* state);

} // namespace HV50
