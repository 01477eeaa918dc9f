#pragma once

#include <cstddef>

struct lua_State;

// Script files are read through the engine's file layer (TFile), so that scripts can live in
// archives, registered memory blocks and under every engine path.

namespace HV50
{

// The most bytes of source one script chunk may have. The largest script of a game is a few
// KB; a larger source would only keep the lexer busy, where no script limit reaches it.
constexpr std::size_t MaxScriptSourceBytes = std::size_t{4} << 20;

// The gate every chunk of script code passes, whatever loaded it: compiles the text as Lua
// source under the chunk name ("@file", "=name" or the text itself, as lua_load takes it) and
// pushes the function. Compiled code (LuaJIT does not check it) and a text past
// MaxScriptSourceBytes are refused with a log line and a message that names the chunk. Pushes
// the message and returns the lua_load status otherwise.
int LoadScriptSource(lua_State* state, const char* text, std::size_t size, const char* chunkName);

// The engine's luaL_loadfile: reads an engine path through LoadScriptSource as a chunk named
// "@" + name. A first line starting with '#' is skipped but still counted. A file past the bound
// is refused once that many bytes are read, never read whole. Pushes the chunk and returns 0, or
// pushes the message and returns the lua_load status or LUA_ERRFILE.
int LoadLuaFile(lua_State* state, const char* name);

// Replaces the global loadfile and dofile and the Lua-file searcher of require with loaders
// over LoadLuaFile, makes load and loadstring compile through LoadScriptSource, and removes the searchers
// and the loadlib that load native libraries. dofile is Lua code, so a script run through it may yield. Needs
// the base and package libraries. The file gate refuses names these loaders (and package.path)
// may not reach as the file layer refuses missing ones.
void InstallFileLoaders(lua_State* state);

} // namespace HV50
