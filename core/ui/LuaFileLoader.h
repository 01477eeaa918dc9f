#pragma once

struct lua_State;

// Script files are read through the engine's file layer (TFile), so that scripts can live in
// archives, registered memory blocks and under every engine path.

namespace HV50
{

// The engine's luaL_loadfile: loads an engine path as a Lua chunk named "@" + name, source or
// compiled; compiled only from the program's assets (a name without ":"), else refused with a
// log line. A first line starting with '#' is skipped but still counted. Pushes the chunk and
// returns 0, or pushes the message and returns the lua_load status or LUA_ERRFILE.
int LoadLuaFile(lua_State* state, const char* name);

// Replaces the global loadfile and dofile and the Lua-file searcher of require with loaders
// over LoadLuaFile, makes load and loadstring compile source only, and removes the searchers
// and the loadlib that load native libraries. dofile is Lua code, so a script run through it may yield. Needs
// the base and package libraries. The file gate refuses names these loaders (and package.path)
// may not reach as the file layer refuses missing ones.
void InstallFileLoaders(lua_State* state);

} // namespace HV50
