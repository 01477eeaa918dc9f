#pragma once

struct lua_State;

// The standard libraries and support globals every engine script state has.

namespace HV50
{

// Opens the base library (with coroutine, without newproxy), package, table, string and, unless JIT is switched
// off, jit; nothing else, so scripts have no math, io, os, debug or ffi. The JIT engine is turned
// off in the state either way, and scripts cannot turn it on (jit.on does nothing): scripts run
// in the interpreter, where the instruction-count hook reaches every loop. xpcall runs no handler
// for a call the script limits stopped; the pattern functions and table.sort are the engine's
// own, which the stop reaches. Then installs the engine's file loaders.
void OpenScriptLibraries(lua_State* state, bool noJit);

// Turns the JIT compiler off for the whole state.
void DisableJit(lua_State* state);

// Defines _ALERT, DebugOut, toparams, DumpTable (with its helpers) and GetClosure.
void DefineSupportGlobals(lua_State* state);

// _ALERT as a native function: logs "Lua error: " and the value on top of the stack.
int LuaAlert(lua_State* state);

} // namespace HV50
