// Feeds arbitrary bytes to the script loaders as a script file: loadfile and loadstring in a
// script state, and the compiling of a script file (LoadScriptCode). Nothing runs. Compiled code
// and sources past the bound must be refused by every route; anything that loads must be source.

#include "core/ui/LuaFileLoader.h"
#include "core/ui/TScript.h"
#include "core/ui/TScriptCode.h"
#include "tests/fuzz/FuzzMemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <lua.hpp>
#include <string>

namespace
{

// Whether the file's bytes (read as the loader reads them: a first '#' line skipped) are a
// compiled chunk or too long: the loaders must refuse them.
bool MustBeRefused(const std::string& bytes)
{
    std::size_t first = 0;
    if (!bytes.empty() && bytes[0] == '#')
    {
        const std::size_t lineEnd = bytes.find('\n');
        first = lineEnd == std::string::npos ? bytes.size() : lineEnd + 1;
    }
    return (first < bytes.size() && bytes[first] == '\x1b') || bytes.size() > HV50::MaxScriptSourceBytes;
}

// Calls the global loader with the text as its one argument; true when it gave a function.
bool Loads(lua_State* state, const char* loader, const std::string& argument)
{
    const int top = lua_gettop(state);
    lua_getglobal(state, loader);
    lua_pushlstring(state, argument.data(), argument.size());
    const bool loaded = lua_pcall(state, 1, 1, 0) == 0 && lua_isfunction(state, -1);
    lua_settop(state, top);
    return loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const HV50::TFuzzMemoryFile file("fuzz.lua", data, size);
    // One script state for every input: the loaders leave nothing in it.
    static HV50::TScript script;
    lua_State* state = script.GetState();

    const bool refused = MustBeRefused(bytes);
    const bool fileLoads = Loads(state, "loadfile", "fuzz.lua");
    // loadstring takes the text as it is: no '#' line is skipped.
    const bool textLoads = Loads(state, "loadstring", bytes);
    const bool compiles = HV50::LoadScriptCode("fuzz.lua") != nullptr;
    if (refused && (fileLoads || compiles))
        std::abort();
    if (((size > 0 && bytes[0] == '\x1b') || size > HV50::MaxScriptSourceBytes) && textLoads)
        std::abort();
    // The same file through both file routes gives the same verdict.
    if (fileLoads != compiles)
        std::abort();
    return 0;
}
