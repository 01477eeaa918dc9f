#pragma once

struct lua_State;

namespace HV50
{

class TWindowScript;

// Binds the window system's globals in the state, each an operation of the window script (or a
// plain function): random numbers, asset loaders, window lookup by name and the changes scripts
// make to windows, modal windows, messages, strings, settings and the movie calls.
void RegisterWindowScriptGlobals(lua_State* state, TWindowScript& script);

} // namespace HV50
