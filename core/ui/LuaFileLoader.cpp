#include "core/ui/LuaFileLoader.h"

#include "core/base/Log.h"
#include "core/files/TFile.h"
#include "core/files/VirtualPaths.h"
#include "core/ui/LuaBinding.h"
#include "core/ui/LuaRawGlobals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <lua.hpp>
#include <memory>
#include <string>

namespace HV50
{

namespace
{

constexpr int BinaryChunkMark = 27; // ESC, the first byte of a compiled chunk

struct TFileCloser
{
    void operator()(TFile* file) const { FileClose(file); }
};
using TOpenFile = std::unique_ptr<TFile, TFileCloser>;

// The name a chunk goes by in messages: the file or name of "@file" and "=name", and a text
// chunk (named by its own text) by a short mark.
const char* ShownChunkName(const char* chunkName)
{
    return chunkName[0] == '@' || chunkName[0] == '=' ? chunkName + 1 : "a text chunk";
}

// Reads the file up to one byte past the source bound: a larger file is refused from that byte,
// however large it says it is.
void ReadBounded(TFile* file, std::string& text)
{
    char buffer[16 * 1024];
    while (text.size() <= MaxScriptSourceBytes && !FileEof(file))
    {
        const size_t read = FileRead(file, buffer, sizeof buffer);
        if (read == 0)
            break;
        text.append(buffer, std::min(read, MaxScriptSourceBytes + 1 - text.size()));
    }
}

// A first line starting with '#' (a "#!" line) is dropped, its line feed kept so that line
// numbers stay right.
void SkipHashLine(std::string& text)
{
    if (text.empty() || text[0] != '#')
        return;
    const size_t lineEnd = text.find('\n');
    text.erase(0, lineEnd == std::string::npos ? text.size() : lineEnd);
}

// Replaces the chunk name at nameIndex with the message.
int FileError(lua_State* state, const char* what, int nameIndex)
{
    const char* name = lua_tostring(state, nameIndex) + 1;
    // Names the file layer does not resolve leave errno untouched.
    const char* reason = errno != 0 ? std::strerror(errno) : "not found";
    lua_pushfstring(state, "cannot %s %s: %s", what, name, reason);
    lua_remove(state, nameIndex);
    return LUA_ERRFILE;
}

// load and loadstring of a text: (text, name, env). A table env becomes the chunk's environment.
int LoadTextGlobal(lua_State* state)
{
    size_t size = 0;
    const char* text = luaL_checklstring(state, 1, &size);
    const char* name = luaL_optstring(state, 2, text);
    if (LoadScriptSource(state, text, size, name) != 0)
    {
        lua_pushnil(state);
        lua_insert(state, -2);
        return 2;
    }
    if (lua_istable(state, 3))
    {
        lua_pushvalue(state, 3);
        lua_setfenv(state, -2);
    }
    return 1;
}

int LoadFileGlobal(lua_State* state)
{
    const char* name = luaL_optstring(state, 1, nullptr);
    if (LoadLuaFile(state, name) == 0)
        return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

// require's searcher of Lua files: tries each template of package.path with "?" replaced by the
// module name (dots turned into "/"); answers the loaded chunk or the list of names tried.
int SearchLuaFile(lua_State* state)
{
    std::string module = luaL_checkstring(state, 1);
    for (char& c : module)
        if (c == '.')
            c = '/';
    GetGlobalRaw(state, "package");
    if (lua_istable(state, -1))
        lua_getfield(state, -1, "path");
    const char* path = lua_tostring(state, -1);
    if (!path)
        return luaL_error(state, "'package.path' must be a string");

    std::string tried;
    const std::string templates = path;
    for (size_t start = 0; start <= templates.size();)
    {
        size_t end = templates.find(';', start);
        if (end == std::string::npos)
            end = templates.size();
        std::string candidate = templates.substr(start, end - start);
        start = end + 1;
        if (candidate.empty())
            continue;
        for (size_t mark = candidate.find('?'); mark != std::string::npos;
             mark = candidate.find('?', mark + module.size()))
            candidate.replace(mark, 1, module);
        if (!FileExists(candidate.c_str()))
        {
            tried += "\n\tno file '" + candidate + "'";
            continue;
        }
        if (LoadLuaFile(state, candidate.c_str()) != 0)
            return luaL_error(state, "error loading module '%s' from file '%s':\n\t%s",
                              lua_tostring(state, 1), candidate.c_str(), lua_tostring(state, -1));
        return 1;
    }
    lua_pushstring(state, tried.c_str());
    return 1;
}

// Lua code, so that a coroutine may yield inside the chunk it runs. Strings handed to load and
// loadstring come from anywhere, so they pass the same gate as files (loadText). load reads the pieces a
// reader function gives before it compiles them: inside Lua's own load the reader would run under
// a protected call that turns the script limits' stop into a return value, and leaves their hook
// blocked for good.
constexpr char DofileText[] = R"lua(
local loadText = ...
local loadfile, concat, pcall, type, error = loadfile, table.concat, pcall, type, error
function dofile(name)
  local chunk, message = loadfile(name)
  if not chunk then error(message, 0) end
  return chunk()
end
local function ReadPieces(reader)
  local pieces = {}
  while true do
    local piece = reader()
    if piece == nil or piece == "" then return concat(pieces) end
    if type(piece) ~= "string" then error("reader function must return a string", 0) end
    pieces[#pieces + 1] = piece
  end
end
function load(chunk, name, mode, env)
  if type(chunk) == "function" then
    local read, text = pcall(ReadPieces, chunk)
    if not read then return nil, text end
    chunk, name = text, name or "=(load)"
  end
  return loadText(chunk, name, env)
end
function loadstring(text, name) return loadText(text, name) end
)lua";

} // namespace

int LoadScriptSource(lua_State* state, const char* text, size_t size, const char* chunkName)
{
    const char* shown = ShownChunkName(chunkName);
    // A file's compiled chunk may follow a '#' line, which leaves its line feed in front.
    const size_t first = size > 1 && text[0] == '\n' ? 1 : 0;
    if (size > first && text[first] == BinaryChunkMark)
    {
        Log(TString::Printf("Refused %s: compiled Lua code is never loaded, only source text", shown));
        lua_pushfstring(state, "cannot load %s: compiled code is refused, scripts load as text", shown);
        return LUA_ERRSYNTAX;
    }
    if (size > MaxScriptSourceBytes)
    {
        Log(TString::Printf("Refused %s: a script source of more than %d bytes", shown,
                            static_cast<int>(MaxScriptSourceBytes)));
        lua_pushfstring(state, "cannot load %s: the source is larger than %d bytes", shown,
                        static_cast<int>(MaxScriptSourceBytes));
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbufferx(state, text, size, chunkName, "t");
}

int LoadLuaFile(lua_State* state, const char* name)
{
    if (!name)
    {
        lua_pushliteral(state, "can't open NULL filename");
        return LUA_ERRFILE;
    }
    lua_pushfstring(state, "@%s", name);
    const int nameIndex = lua_gettop(state);
    errno = 0;
    TOpenFile file(OpenFile(name, TFileMode::Read));
    if (!file)
        return FileError(state, "open", nameIndex);
    std::string text;
    ReadBounded(file.get(), text);
    SkipHashLine(text);
    const int status = LoadScriptSource(state, text.data(), text.size(), lua_tostring(state, nameIndex));
    lua_remove(state, nameIndex);
    return status;
}

void InstallFileLoaders(lua_State* state)
{
    lua_pushcfunction(state, &LuaBinding::Counted<&LoadFileGlobal>);
    SetGlobalRaw(state, "loadfile");
    if (luaL_loadbuffer(state, DofileText, sizeof DofileText - 1, "=dofile") != 0)
        lua_pop(state, 1);
    else
    {
        lua_pushcfunction(state, &LuaBinding::Counted<&LoadTextGlobal>);
        if (lua_pcall(state, 1, 0, 0) != 0)
            lua_pop(state, 1);
    }

    GetGlobalRaw(state, "package");
    if (lua_istable(state, -1))
    {
        lua_pushnil(state);
        lua_setfield(state, -2, "loadlib");
        lua_getfield(state, -1, "loaders");
        if (lua_istable(state, -1))
        {
            lua_pushcfunction(state, &LuaBinding::Counted<&SearchLuaFile>);
            lua_rawseti(state, -2, 2);
            // Native libraries load only from the program folder, through the plug-in loader.
            lua_pushnil(state);
            lua_rawseti(state, -2, 4);
            lua_pushnil(state);
            lua_rawseti(state, -2, 3);
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
}

} // namespace HV50
